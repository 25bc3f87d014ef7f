#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The terminal program's command line:
//
//   report [PATH] [--force] [--timeout S] [--json] [--verbose]
//   upgrade [--yes] [--timeout S] [--json] [--verbose]
//   status [--timeout S] [--json] [--verbose]
//   inspect REPORT [--export FORMAT FILE [--force]] [--json]
//   --help (-h), --version (-v, -V, as in the window program)
//
// Options may stand anywhere after the command; "--" ends them, so that a path may begin with a
// dash.
namespace tarvik::cli {

enum class Command { Report, Upgrade, Status, Inspect, Help, Version };

// How long the adapter is waited for when --timeout is not given, in seconds.
inline constexpr int kDefaultTimeoutSeconds = 60;
// The longest --timeout accepted: a day.
inline constexpr int kLongestTimeoutSeconds = 86400;

struct CliOptions {
    Command command = Command::Help;
    // report: where the report goes (nothing: the default name in the current folder);
    // inspect: the report to read.
    std::optional<std::string> path;
    bool force = false;
    // inspect --export FORMAT FILE: the format's name and the file to write.
    std::optional<std::string> exportFormat;
    std::optional<std::string> exportFile;
    bool yes = false;
    bool json = false;
    // The support log on standard error, as the window program's --verbose.
    bool verbose = false;
    // Seconds to wait for the adapter to be plugged in and set up; 0 waits as long as it takes.
    int timeoutSeconds = kDefaultTimeoutSeconds;
};

struct ParsedCommandLine {
    std::optional<CliOptions> options;
    // One line saying what is wrong when there are no options.
    std::string error;
};

// `args` without the program's name.
ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& args);

// The usage text, naming the program as `program`.
std::string UsageText(std::string_view program);

}  // namespace tarvik::cli
