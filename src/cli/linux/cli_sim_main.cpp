// tarvik-diagnose-cli-sim: the terminal program on the simulated adapter, driven by the scenario
// file named by TARVIK_SIM_SCENARIO. For the tests; it can reach no real adapter, since the only
// device it opens is the simulated one.

#include "cli/terminal_program.h"
#include "firmware/standin_gate.h"
#include "platform/keep_awake.h"
#include "platform/linux/logind_inhibitor.h"
#include "sim/simulated_program_services.h"

int main(int argc, char** argv) {
    // The simulated program carries the stand-in firmware and may use it: --version says so.
    tarvik::SetStandInFirmwarePermitted(true);
    tarvik::cli::RunTerminalProgram(
        argc, argv, "tarvik-diagnose-cli-sim", tarvik::sim::kSimulatedInstanceLockName,
        [](tarvik::DescriptorWatcher& watcher, std::string* error) {
            // The write to the simulated adapter holds off sleep and shutdown as the product's
            // does.
            tarvik::InstallKeepAwakeService(new tarvik::LogindInhibitor);
            // A scenario with an error is refused before any window opens or the adapter is made.
            return tarvik::sim::InstallSimulatedAdapterFromEnvironment(watcher, error) ? 0 : 2;
        });
}
