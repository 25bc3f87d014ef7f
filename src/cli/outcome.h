#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// How a command of the terminal program ended: one description that the view renders as text or
// as JSON.
namespace tarvik::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNoAdapter = 3;
inline constexpr int kExitDeclined = 4;
// 128 + SIGINT, as shells report a program stopped with Ctrl-C.
inline constexpr int kExitStopped = 130;

// What kind of end it was. Each kind has one result word for scripts and one exit code (a stop
// adds the number of the request that stopped it to 128, as shells report a signal).
enum class OutcomeKind {
    Done,       // "done", 0
    Failed,     // "failed", 1
    Usage,      // "usage", 2: what the program was given cannot be used
    NoAdapter,  // "no_adapter", 3
    Declined,   // "declined", 4
    Stopped,    // "stopped", 128 + the request
};

std::string_view ResultWord(OutcomeKind kind);

struct Outcome {
    OutcomeKind kind = OutcomeKind::Done;
    int exitCode = kExitDone;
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

    bool done() const { return kind == OutcomeKind::Done; }
    std::string_view result() const { return ResultWord(kind); }
};

Outcome Done(std::string summary, nlohmann::ordered_json data = nlohmann::ordered_json::object());
Outcome Failed(std::string title, std::string message, std::string explanation,
               OutcomeKind kind = OutcomeKind::Failed);
// Ended by a stop request: Ctrl-C (SIGINT), a request to terminate or a hang-up.
Outcome Stopped(int request, std::string explanation);

// The outcome as text: the summary, or the title and message with the explanation after
// "What to do:". Empty lines of the window program's texts are left out.
std::string OutcomeText(const Outcome& outcome);

// The outcome as one JSON object: the command, the result and exit code, the failure's title,
// message and explanation (their words, without the window texts' padding and empty lines), and
// the command's own facts.
nlohmann::ordered_json OutcomeJson(std::string_view command, const Outcome& outcome);

// Whether `text` is valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(std::string_view text);

// Sets data[key] to `path`. A path that is not UTF-8 cannot stand in JSON as it is: JSON text
// shows its stray bytes as U+FFFD, and data[key + "_hex"] gives every byte of it, two lowercase
// hex digits each, so that a script can open the file.
void SetPathFact(nlohmann::ordered_json& data, const std::string& key, const std::string& path);

// JSON text that never fails on a text that is not UTF-8: such bytes are replaced (U+FFFD).
std::string JsonText(const nlohmann::ordered_json& json);

}  // namespace tarvik::cli
