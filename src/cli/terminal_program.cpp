#include "cli/terminal_program.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/console.h"
#include "cli/inspect_command.h"
#include "cli/outcome.h"
#include "cli/session_view.h"
#include "cli/terminal_io.h"
#include "firmware/diagnose_firmware.h"
#include "link/support_log.h"
#include "platform/process.h"
#include "platform/terminal_signals.h"
#include "tarvik_version.h"

namespace tarvik::cli {
namespace {

// The support log for --verbose: "program: [seconds] line" on standard error, from the main
// thread and the link worker alike, one write per line. On a terminal the changing line is
// cleared first; the next tick draws it again below.
std::string supportProgram;
bool supportClearsLine = false;
std::chrono::steady_clock::time_point supportStart;

void WriteSupportLine(std::string_view line) {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - supportStart;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", elapsed.count());
    WriteText(Stream::Err, std::string(supportClearsLine ? "\r\033[K" : "") + supportProgram +
                               ": [" + seconds + "] " + std::string(line) + "\n");
}

[[noreturn]] void End(const Outcome& outcome, Command command, Console& console) {
    ShowOutcome(console, command, outcome);
    // The link worker may still run: the process ends at once, without static destructors.
    ExitProcessNow(outcome.exitCode);
}

}  // namespace

void RunTerminalProgram(int argc, char** argv, std::string_view program,
                        std::string_view instanceLockName, const ServiceInstaller& install) {
    // A reader that goes away (| head) or a closed terminal must not end the program half-way
    // through a firmware write or before a fetched report is saved: writes to it just fail.
    IgnoreBrokenPipes();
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

    if (options.verbose) {
        supportProgram = std::string(program);
        supportClearsLine = console.drawsStatusLine();
        supportStart = std::chrono::steady_clock::now();
        SetSupportLogSink(&WriteSupportLine);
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
    End(RunAdapterCommand(options, loop, console, instanceLockName, install, stopRequestsCaught),
        options.command, console);
}

}  // namespace tarvik::cli
