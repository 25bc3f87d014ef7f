#include "cli/terminal_program.h"

#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/console.h"
#include "cli/inspect_command.h"
#include "cli/outcome.h"
#include "cli/terminal_io.h"
#include "firmware/diagnose_firmware.h"
#include "platform/process.h"
#include "tarvik_version.h"

namespace tarvik::cli {
namespace {

std::string_view CommandKey(Command command) {
    switch (command) {
        case Command::Report:
            return "report";
        case Command::Upgrade:
            return "upgrade";
        case Command::Status:
            return "status";
        case Command::Inspect:
            return "inspect";
        default:
            return "";
    }
}

[[noreturn]] void End(const Outcome& outcome, Command command, Console& console) {
    if (console.json()) {
        console.out(JsonText(OutcomeJson(CommandKey(command), outcome)));
    } else if (outcome.exitCode == kExitDone) {
        console.out(OutcomeText(outcome));
    } else {
        std::string text = OutcomeText(outcome);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        console.note(text);
    }
    // The link worker may still run: the process ends at once, without static destructors.
    ExitProcessNow(outcome.exitCode);
}

}  // namespace

void RunTerminalProgram(int argc, char** argv, std::string_view program,
                        const ServiceInstaller& install) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    const ParsedCommandLine parsed = ParseCommandLine(args);
    if (!parsed.options) {
        Console console(false);
        console.note(std::string(program) + ": " + parsed.error + "\nTry \"" +
                     std::string(program) + " --help\".");
        ExitProcessNow(kExitUsage);
    }
    const CliOptions& options = *parsed.options;
    Console console(options.json);

    switch (options.command) {
        case Command::Help:
            console.out(UsageText(program));
            ExitProcessNow(kExitDone);
        case Command::Version:
            // As the window program says it: the version, then the firmware it can install.
            console.out(std::string(program) + " " + std::string(kProgramVersion) +
                        "\ndiagnose firmware: " + CarriedFirmwareVersion() + "\n");
            ExitProcessNow(kExitDone);
        case Command::Inspect:
            if (options.exportFile) {
                const InspectExport exportTo{*options.exportFormat, *options.exportFile,
                                             options.force};
                End(RunInspect(*options.path, console, &exportTo), options.command, console);
            } else {
                End(RunInspect(*options.path, console), options.command, console);
            }
        default:
            break;
    }

    // Before any other thread starts: Ctrl-C and termination requests reach the session through
    // the main loop, so that it decides what they mean (at a question, while the firmware is
    // written).
    const bool stopRequestsCaught = StopRequests::Catch();
    MainEventLoop loop;
    if (loop.startError() != 0) {
        End(Failed("Error", "The main loop cannot start.", SystemErrorText(loop.startError())),
            options.command, console);
    }
    InstallWindowMessageRouter(&loop);
    InstallTimerService(&loop);
    End(RunAdapterCommand(options, loop, console, install, stopRequestsCaught), options.command,
        console);
}

}  // namespace tarvik::cli
