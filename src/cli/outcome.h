#pragma once

#include <nlohmann/json.hpp>
#include <string>

// How a command of the terminal program ended, and how that is shown.
namespace tarvik::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNoAdapter = 3;
inline constexpr int kExitDeclined = 4;
// 128 + SIGINT, as shells report a program stopped with Ctrl-C.
inline constexpr int kExitStopped = 130;

struct Outcome {
    int exitCode = kExitDone;
    // "done", "failed", "no_adapter", "declined" or "stopped".
    std::string result = "done";
    // When it did not end well: the title and text of the window program's box for the same
    // failure (or the terminal program's own words where the window program has none), and what
    // the user can do about it.
    std::string title;
    std::string message;
    std::string explanation;
    // When it ended well: what standard output shows.
    std::string summary;
    // The command's own facts for --json: the report's path, the adapter's state ...
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
};

Outcome Done(std::string summary, nlohmann::ordered_json data = nlohmann::ordered_json::object());
Outcome Failed(std::string title, std::string message, std::string explanation,
               int exitCode = kExitFailed, std::string result = "failed");

// The outcome as text: the summary, or the title and message with the explanation after
// "What to do:". Empty lines of the window program's texts are left out.
std::string OutcomeText(const Outcome& outcome);

// The outcome as one JSON object: the command, the result and exit code, the failure's title,
// message and explanation, and the command's own facts.
nlohmann::ordered_json OutcomeJson(std::string_view command, const Outcome& outcome);

// JSON text that never fails on a path that is not UTF-8: such bytes are replaced.
std::string JsonText(const nlohmann::ordered_json& json);

}  // namespace tarvik::cli
