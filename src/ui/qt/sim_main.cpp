// tarvik-diagnose-sim: the same program on the simulated adapter, driven by the scenario file
// named by TARVIK_SIM_SCENARIO. Used by the end-to-end tests and the demo; it can reach no real
// adapter, since the only device it opens is the simulated one.

#include <QApplication>
#include <cstdio>
#include <string>

#include "firmware/standin_gate.h"
#include "link/support_log.h"
#include "platform/keep_awake.h"
#include "platform/linux/logind_inhibitor.h"
#include "platform/qt/descriptor_watcher.h"
#include "sim/scenario_file.h"
#include "sim/simulated_program_services.h"
#include "ui/command_line.h"
#include "ui/program_entry.h"
#include "ui/qt/window_system_start.h"

namespace {

constexpr tarvik::ProgramDescription kProgram{
    "tarvik-diagnose-sim",
    "The Tarvik diagnose tool on a simulated adapter (scenario file: TARVIK_SIM_SCENARIO)."};

// The simulated adapter and its services, kept until the process ends: the link worker may reach
// the adapter at any moment, even after the main window has closed, so they are never destroyed.
// Kept in static storage, where LeakSanitizer sees them reachable at a normal end; volatile, so
// that the store is not dropped as one nobody reads.
tarvik::sim::SimulatedProgramServices* volatile keptServices = nullptr;

}  // namespace

int main(int argc, char** argv) {
    // The simulated program carries the stand-in firmware and may use it: --version says so.
    tarvik::SetStandInFirmwarePermitted(true);
    tarvik::ProgramOptions options;
    if (const int exitCode = tarvik::ParseCommandLine(argc, argv, kProgram, &options);
        exitCode != tarvik::kRunProgram) {
        return exitCode;
    }

    // A scenario with an error is refused before any window opens.
    std::string error;
    auto scenario = tarvik::sim::LoadScenarioFromEnvironment(&error);
    if (!scenario) {
        std::fprintf(stderr, "%s: %s\n", kProgram.name, error.c_str());
        return 2;
    }

    const auto application = tarvik::StartWindowSystemOrExit(argc, argv, kProgram.name);
    QApplication::setApplicationName(QStringLiteral("tarvik-diagnose-sim"));
    if (options.verbose) tarvik::LogSupportEventsToStderr(kProgram.name);

    tarvik::QtDescriptorWatcher watcher;
    auto services = tarvik::sim::InstallSimulatedAdapter(*scenario, watcher, &error);
    if (!services) {
        std::fprintf(stderr, "%s: %s\n", kProgram.name, error.c_str());
        return 2;
    }
    keptServices = services.release();
    // The write to the simulated adapter holds off sleep and shutdown as the product's does.
    tarvik::LogindInhibitor keepAwake;
    tarvik::InstallKeepAwakeService(&keepAwake);
    return tarvik::RunProgramEntry(tarvik::sim::kSimulatedInstanceLockName);
}
