/*
 * Turns the command line into CliOptions or a one-line error, and holds the usage text. The first
 * argument selects the command, a single pass then sorts the rest into options and operands, and
 * the operands are checked last, when the whole line is known. Which options are accepted depends
 * on the command, so an option of another command is refused like an unknown one.
 */
#include "cli/cli_options.h"

#include <charconv>

namespace tarvik::cli {
namespace {

struct CommandName {
    std::string_view name;
    Command command;
};

// Version has no entry here because it is reached through its flags alone; Name() returns an empty
// text for it.
constexpr CommandName kCommands[] = {
    {"report", Command::Report},   {"upgrade", Command::Upgrade}, {"status", Command::Status},
    {"inspect", Command::Inspect}, {"help", Command::Help},
};

// An error is signalled by the missing options; a successful parse returns options with an empty
// error.
ParsedCommandLine Failure(std::string error) {
    return {std::nullopt, std::move(error)};
}

// These are the commands that talk to the adapter; the same test also admits --verbose.
bool TakesTimeout(Command c) {
    return c == Command::Report || c == Command::Upgrade || c == Command::Status;
}

std::string_view Name(Command c) {
    for (const CommandName& entry : kCommands) {
        if (entry.command == c) return entry.name;
    }
    return "";
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& args) {
    if (args.empty()) return Failure("no command given");
    CliOptions options;
    const std::string_view first = args[0];
    if (first == "--help" || first == "-h") {
        options.command = Command::Help;
        return {options, {}};
    }
    if (first == "--version" || first == "-v" || first == "-V") {
        options.command = Command::Version;
        return {options, {}};
    }
    bool known = false;
    for (const CommandName& entry : kCommands) {
        if (entry.name == first) {
            options.command = entry.command;
            known = true;
        }
    }
    if (!known) return Failure("unknown command \"" + std::string(first) + "\"");

    const std::string command(Name(options.command));
    std::vector<std::string_view> operands;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // A lone "-" and an empty argument count as operands, and so does everything after "--",
        // which lets a file name begin with a dash.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            // Help wins over what was parsed so far and over what follows, but not over an earlier
            // mistake: "report --bogus --help" fails at --bogus.
            options.command = Command::Help;
            return {options, {}};
        } else if (arg == "--json" && options.command != Command::Help) {
            options.json = true;
        } else if (arg == "--verbose" && TakesTimeout(options.command)) {
            options.verbose = true;
        } else if (arg == "--force" &&
                   (options.command == Command::Report || options.command == Command::Inspect)) {
            options.force = true;
        } else if (arg == "--export" && options.command == Command::Inspect) {
            // Two more arguments must follow. In "inspect r --export pcapng f" there are 5
            // arguments and i is 2, so 4 >= 5 is false and both are taken; without f, 4 >= 4
            // refuses. They are taken as they stand, even with a leading dash, and the format's
            // name is not checked here.
            if (i + 2 >= args.size()) return Failure("--export needs a FORMAT and a FILE");
            options.exportFormat = std::string(args[++i]);
            options.exportFile = std::string(args[++i]);
        } else if (arg == "--yes" && options.command == Command::Upgrade) {
            options.yes = true;
        } else if ((arg == "--timeout" || arg.starts_with("--timeout=")) &&
                   TakesTimeout(options.command)) {
            std::string_view value;
            if (arg == "--timeout") {
                if (i + 1 >= args.size()) return Failure("--timeout needs a number of seconds");
                value = args[++i];
            } else {
                value = arg.substr(std::string_view("--timeout=").size());
            }
            int seconds = -1;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), seconds);
            // The whole value must be a number in range. "30s" stops at the s, an empty value and
            // "+5" do not parse, "-5" parses but is below 0, and a number too large for int sets
            // the error. A repeated --timeout replaces the earlier one.
            if (error != std::errc() || end != value.data() + value.size() || seconds < 0 ||
                seconds > kLongestTimeoutSeconds) {
                return Failure("--timeout takes whole seconds from 0 to " +
                               std::to_string(kLongestTimeoutSeconds) + ", not \"" +
                               std::string(value) + "\"");
            }
            options.timeoutSeconds = seconds;
        } else {
            return Failure(command + " has no option " + std::string(arg));
        }
    }

    // Checked after the loop, so options may stand before or after the operands.
    switch (options.command) {
        case Command::Report:
            if (operands.size() > 1) return Failure("report takes at most one PATH");
            if (!operands.empty()) {
                // An explicitly empty PATH is refused rather than treated like a missing one,
                // which leaves options.path unset.
                if (operands[0].empty()) return Failure("report's PATH is empty");
                options.path = std::string(operands[0]);
            }
            break;
        case Command::Inspect:
            if (operands.size() != 1) return Failure("inspect takes one REPORT");
            options.path = std::string(operands[0]);
            // Can be tested only now, because --export may come after --force.
            if (options.force && !options.exportFile) {
                return Failure("inspect takes --force with --export only");
            }
            break;
        // Help is among these too, so "help report" is an error.
        default:
            if (!operands.empty()) {
                return Failure(command + " takes no operand \"" + std::string(operands[0]) + "\"");
            }
            break;
    }
    return {options, {}};
}

// The program's name is filled in, but the commands, defaults, firmware version and exit codes are
// plain text: a change to the parser or to those values must be repeated here.
std::string UsageText(std::string_view program) {
    const std::string p(program);
    return "Usage: " + p +
           " COMMAND [OPTIONS]\n"
           "\n"
           "The Tarvik diagnose tool in the terminal: fetches the USB enumeration data the Tarvik\n"
           "adapter (USB 0E3A:B370) captured from the device plugged into it, and reads test\n"
           "reports.\n"
           "\n"
           "Commands:\n"
           "  report [PATH]    wait for the adapter, fetch the enumeration data and save the test\n"
           "                   report to PATH (a file, or a folder for the default name;\n"
           "                   default: Test_Report_<month>-<day>-<year>.txt here)\n"
           "  upgrade          install the diagnose firmware 1.1.0 on the adapter\n"
           "  status           tell what the plugged-in adapter runs and holds\n"
           "  inspect REPORT   show what a test report holds, descriptor by descriptor\n"
           "                   (--export pcapng|umockdev|hid-recorder FILE: write it for\n"
           "                   Wireshark, umockdev or hid-tools instead)\n"
           "\n"
           "Options:\n"
           "  --timeout S      seconds to wait for the adapter to be plugged in and set up\n"
           "                   (default 60; 0 waits as long as it takes)\n"
           "  --force          report, inspect --export: replace an existing file\n"
           "  --yes            upgrade: install without asking\n"
           "  --json           print one JSON object for scripts\n"
           "  --verbose        report, upgrade, status: write the support log (one line per\n"
           "                   adapter event) to standard error\n"
           "  -h, --help       show this help\n"
           "  -v, -V, --version\n"
           "                   show the version and the diagnose firmware this build carries\n"
           "\n"
           "Exit codes: 0 done, 1 failed, 2 usage, 3 no adapter within the time, 4 declined,\n"
           "129 stopped by a hang-up while waiting, 130 stopped with Ctrl-C, 143 stopped by\n"
           "SIGTERM.\n";
}

}  // namespace tarvik::cli
