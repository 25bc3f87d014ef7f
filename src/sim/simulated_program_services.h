#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/descriptor_watcher.h"
#include "sim/scenario.h"
#include "sim/simulated_adapter.h"

// What the simulated program installs in place of hidraw and udev: the simulated adapter as the
// report device opener, and the device services discovery asks (present HID interfaces, pending
// installations, arrival and removal notifications), all following the adapter as the scenario
// plugs it in and pulls it out.
namespace tarvik::sim {

// The single-instance lock the simulated programs (window and terminal) take: one of their own,
// so that the demo and the product may run side by side, but one simulated copy at a time.
inline constexpr std::string_view kSimulatedInstanceLockName =
    " Tarvik Mutex for Only Run (simulated)";

// The file that keeps the adapter's whole flash when the variable names one.
inline constexpr const char* kFlashDumpVariable = "TARVIK_SIM_FLASH_DUMP";

class SimulatedProgramServices;

// Builds the adapter the scenario describes (working mode, configuration block, information block
// at 0x08003FC0, enumeration data, latency, faults, installation-pending time), keeps its flash
// (0x08000000-0x0801FFFF, 131,072 bytes) in the file TARVIK_SIM_FLASH_DUMP names when it is set,
// permits the stand-in firmware (nothing but this adapter can be reached), plugs the adapter in
// when it is present from the start, and installs the adapter as the report device opener and the
// three device services. The scenario's timeline starts once `watcher`'s event loop runs.
//
// Call on the main thread, before the main window registers for notifications and before the link
// worker starts. Returns nothing, with `error` set to one line, when the flash file cannot be kept
// or a descriptor cannot be made or watched.
std::unique_ptr<SimulatedProgramServices> InstallSimulatedAdapter(const Scenario& scenario,
                                                                  DescriptorWatcher& watcher,
                                                                  std::string* error);

// The simulated program's services for a program without a Qt application (the terminal program
// and the Windows window program): the scenario TARVIK_SIM_SCENARIO names, refused with `error`
// set before the adapter is made when it has an error, then InstallSimulatedAdapter's services,
// kept until the process ends (the link worker may reach the adapter at any moment). Returns
// whether they are installed.
bool InstallSimulatedAdapterFromEnvironment(DescriptorWatcher& watcher, std::string* error);

// Owns the adapter and the services for as long as they are installed. The link worker may reach
// the adapter at any moment, so the program keeps this until the process ends; destroying it
// (tests do) uninstalls everything it installed first.
class SimulatedProgramServices {
  public:
    ~SimulatedProgramServices();
    SimulatedProgramServices(const SimulatedProgramServices&) = delete;
    SimulatedProgramServices& operator=(const SimulatedProgramServices&) = delete;

    SimulatedAdapter& adapter();

  private:
    struct Parts;
    explicit SimulatedProgramServices(std::unique_ptr<Parts> parts);
    friend std::unique_ptr<SimulatedProgramServices> InstallSimulatedAdapter(const Scenario&,
                                                                             DescriptorWatcher&,
                                                                             std::string*);

    std::unique_ptr<Parts> parts_;
};

}  // namespace tarvik::sim
