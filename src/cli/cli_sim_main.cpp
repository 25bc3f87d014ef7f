// tarvik-diagnose-cli-sim: the terminal program on the simulated adapter, driven by the scenario
// file named by TARVIK_SIM_SCENARIO. For the tests; it can reach no real adapter, since the only
// device it opens is the simulated one.

#include <cstdio>

#include "cli/terminal_program.h"
#include "firmware/standin_gate.h"
#include "platform/keep_awake.h"
#include "sim/simulated_program_services.h"
#ifdef _WIN32
#include "cli/win/utf8_arguments.h"
#include "platform/win/execution_state_hold.h"
#else
#include "platform/linux/logind_inhibitor.h"
#endif

namespace {

// The write to the simulated adapter holds off sleep and shutdown as the product's does.
#ifdef _WIN32
using SystemKeepAwake = tarvik::ExecutionStateHold;
#else
using SystemKeepAwake = tarvik::LogindInhibitor;
#endif

[[noreturn]] void Run(int argc, char** argv) {
    // The simulated program carries the stand-in firmware and may use it: --version says so.
    tarvik::SetStandInFirmwarePermitted(true);
    tarvik::cli::RunTerminalProgram(
        argc, argv, "tarvik-diagnose-cli-sim", tarvik::sim::kSimulatedInstanceLockName,
        [](tarvik::DescriptorWatcher& watcher, std::string* error) {
            tarvik::InstallKeepAwakeService(new SystemKeepAwake);
            // A scenario with an error is refused before any window opens or the adapter is made.
            return tarvik::sim::InstallSimulatedAdapterFromEnvironment(watcher, error) ? 0 : 2;
        });
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    tarvik::cli::Utf8Arguments args(argc, argv);
    Run(args.argc(), args.argv());
}
#else
int main(int argc, char** argv) {
    Run(argc, argv);
}
#endif
