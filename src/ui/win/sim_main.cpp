// tarvik-diagnose-sim.exe: the same program on the simulated adapter, driven by the scenario file
// named by TARVIK_SIM_SCENARIO. For the tests and the demo; it can reach no real adapter, since
// the only device it opens is the simulated one.
#include <windows.h>

#include "firmware/standin_gate.h"
#include "platform/keep_awake.h"
#include "platform/win/execution_state_hold.h"
#include "sim/simulated_program_services.h"
#include "ui/win/window_program.h"

namespace {

constexpr tarvik::ProgramDescription kProgram{
    "tarvik-diagnose-sim",
    "The Tarvik diagnose tool on a simulated adapter (scenario file: TARVIK_SIM_SCENARIO)."};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // The simulated program carries the stand-in firmware and may use it: --version says so.
    tarvik::SetStandInFirmwarePermitted(true);
    return tarvik::RunWindowsProgram(
        kProgram, tarvik::sim::kSimulatedInstanceLockName,
        [](tarvik::DescriptorWatcher& watcher, std::string* error) {
            tarvik::InstallKeepAwakeService(new tarvik::ExecutionStateHold);
            // A scenario with an error is refused before any window opens or the adapter is made.
            return tarvik::sim::InstallSimulatedAdapterFromEnvironment(watcher, error) ? 0 : 2;
        });
}
