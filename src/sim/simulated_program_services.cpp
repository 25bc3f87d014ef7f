/*
 * Builds the simulated adapter with its relay, services and timeline in one Parts object, then
 * hands them to the platform's install functions. A plug change goes from the adapter's listener
 * into the relay, which passes it to the notifications and then to the timeline. The steps that
 * report an error come before the first install call, so an early return leaves nothing installed
 * and just destroys Parts.
 */
#include "sim/simulated_program_services.h"

#include <cstdlib>
#include <cstring>

#include "firmware/standin_gate.h"
#include "platform/device_installation.h"
#include "platform/device_notifications.h"
#include "platform/hid_interface_source.h"
#include "platform/hid_report_io.h"
#include "sim/plug_event_relay.h"
#include "sim/scenario_file.h"
#include "sim/simulated_device_notifications.h"
#include "sim/simulated_installation_queue.h"
#include "sim/simulated_interface_source.h"
#include "sim/simulated_timeline.h"

namespace tarvik::sim {

// Declared in the order they depend on each other, so they are destroyed the other way round:
// the adapter last.
struct SimulatedProgramServices::Parts {
    // The callback uses notifications and timeline, which are constructed after the relay, so it
    // must not run before this constructor is done; relay.start() comes later.
    Parts(const Scenario& scenario, DescriptorWatcher& watcher)
        : relay(watcher,
                [this](const PlugEvent& event) {
                    notifications.deliver(event);
                    timeline.onPlugChange(event);
                }),
          interfaces(adapter),
          installations(adapter),
          notifications(relay, adapter.interfacePath()),
          timeline(adapter, watcher, scenario) {}
    // The adapter's own thread may be pulling it out right now: from here on nobody hears of it,
    // before the relay the listener pushes to goes.
    ~Parts() { adapter.setPlugListener(nullptr); }
    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;

    SimulatedAdapter adapter;
    PlugEventRelay relay;
    SimulatedInterfaceSource interfaces;
    SimulatedInstallationQueue installations;
    SimulatedDeviceNotifications notifications;
    SimulatedTimeline timeline;
};

namespace {

// Called before plug(), so the first plug-in already meets the scenario's model, latency, faults
// and pending time.
void Describe(const Scenario& scenario, SimulatedAdapter& adapter) {
    adapter.editModel([&scenario](AdapterModel& model) { LoadScenarioIntoModel(scenario, model); });
    adapter.setLatency(scenario.latency);
    for (const ScenarioFault& fault : scenario.faults) adapter.setFault(fault.exchange, fault.kind);
    adapter.setInstallationPendingTime(scenario.installPending);
}

std::string Failure(const std::string& what, std::int32_t errnoValue) {
    return "simulated adapter: " + what + ": " + std::strerror(errnoValue);
}

}  // namespace

std::unique_ptr<SimulatedProgramServices> InstallSimulatedAdapter(const Scenario& scenario,
                                                                  DescriptorWatcher& watcher,
                                                                  std::string* error) {
    auto parts = std::make_unique<SimulatedProgramServices::Parts>(scenario, watcher);
    SimulatedAdapter& adapter = parts->adapter;
    Describe(scenario, adapter);

    if (const char* dump = std::getenv(kFlashDumpVariable); dump != nullptr && *dump != '\0') {
        if (const std::int32_t result = adapter.keepFlashInFile(dump); result != 0) {
            *error = "simulated adapter: " + std::string(kFlashDumpVariable) +
                     ": cannot keep the flash in " + dump + ": " + FlashFileProblem(result);
            return nullptr;
        }
    }
    // The relay's wake-up has to exist before the listener set below can push into it.
    if (const std::int32_t result = parts->relay.start(); result != 0) {
        *error = Failure("cannot watch plug changes", result);
        return nullptr;
    }
    if (const std::int32_t result = parts->timeline.start(); result != 0) {
        *error = Failure("cannot start the timeline", result);
        return nullptr;
    }

    PlugEventRelay& relay = parts->relay;
    // The captured relay lives in the heap-allocated Parts, so its address stays valid when the
    // unique_ptr is moved below.
    adapter.setPlugListener([&relay](bool plugged) { relay.push(plugged); });
    // A delay of 0 is handled here and a longer one, say 500 ms, by the timeline, whose
    // constructor tests for count() > 0, so the first plug-in is not made twice. The listener is
    // already set, so the relay can pass this change on too.
    if (scenario.plugged && scenario.plugInAfter.count() == 0) {
        if (const std::int32_t result = adapter.plug(); result != 0) {
            *error = Failure("cannot plug the adapter in", result);
            return nullptr;
        }
    }

    SetStandInFirmwarePermitted(true);
    InstallReportDeviceOpener(&adapter);
    InstallHidInterfaceSource(&parts->interfaces);
    InstallDeviceInstallationQueue(&parts->installations);
    InstallDeviceNotificationService(&parts->notifications);
    // Plain new, because the constructor is private and make_unique is not a friend.
    return std::unique_ptr<SimulatedProgramServices>(
        new SimulatedProgramServices(std::move(parts)));
}

SimulatedProgramServices::SimulatedProgramServices(std::unique_ptr<Parts> parts)
    : parts_(std::move(parts)) {}

SimulatedProgramServices::~SimulatedProgramServices() {
    // parts_ is destroyed only after this body, so the services are still alive while their
    // pointers are withdrawn, in the reverse order of installation.
    InstallDeviceNotificationService(nullptr);
    InstallDeviceInstallationQueue(nullptr);
    InstallHidInterfaceSource(nullptr);
    InstallReportDeviceOpener(nullptr);
    SetStandInFirmwarePermitted(false);
}

SimulatedAdapter& SimulatedProgramServices::adapter() {
    return parts_->adapter;
}

bool InstallSimulatedAdapterFromEnvironment(DescriptorWatcher& watcher, std::string* error) {
    const auto scenario = LoadScenarioFromEnvironment(error);
    if (!scenario) return false;
    // Released on purpose: the services stay installed until the process ends.
    return InstallSimulatedAdapter(*scenario, watcher, error).release() != nullptr;
}

}  // namespace tarvik::sim
