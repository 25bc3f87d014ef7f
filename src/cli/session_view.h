#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cli/cli_options.h"
#include "cli/console.h"
#include "cli/outcome.h"
#include "cli/terminal_display.h"
#include "platform/descriptor_watcher.h"

// What the terminal program shows while it talks to the adapter, and how each end reads: the
// session decides what happens, this view decides how it looks on a terminal, in a log and as
// JSON.
namespace tarvik::cli {

// The command that installs the firmware, as the advice names it.
inline constexpr std::string_view kUpgradeCommand = "tarvik-diagnose-cli upgrade";

// The word the JSON object names the command with.
std::string_view CommandKey(Command command);

// Prints the outcome (the summary on standard output, a failure on standard error, or the one
// JSON object with --json).
void ShowOutcome(Console& console, Command command, const Outcome& outcome);

// What the status command found; the view turns it into the lines and the JSON object.
struct AdapterStatus {
    std::optional<std::string> node;  // /dev/hidrawN, when the interface path names one
    std::string interfacePath;
    unsigned mode = 0;
    std::uint8_t version[3] = {};
    std::intptr_t enumDataBytes = 0;  // counts in diagnose mode only
};
Outcome StatusOutcome(const AdapterStatus& status);

// "a.b.c" from three version bytes.
std::string VersionText(const std::uint8_t* bytes);
// "65,535": a count with its thousands apart.
std::string GroupedNumber(std::uint64_t n);
// "1 second", "5 seconds".
std::string Seconds(int n);

class SessionView {
  public:
    using Clock = std::chrono::steady_clock;

    explicit SessionView(Console& console) : console_(console) {}

    // The changing line on a terminal, with the spinner, `detail` (how far a read got) and the
    // time left until `deadline`; elsewhere each new text is noted once, for logs.
    void show(const std::string& text, std::optional<Clock::time_point> deadline,
              const std::string& detail = {});
    // The firmware write's progress: the bar on a terminal, every quarter elsewhere.
    void progress(unsigned percent, std::uint32_t totalBytes);
    void note(std::string_view line) { console_.note(line); }
    void clear() { console_.clearStatus(); }

    // Asks `question` with " [y/N] " after it and calls `answered` once: true for "y" or "yes"
    // (any case, blanks around it), false for anything else or for input that ended. Returns
    // false when nothing can be read (then `answered` is not called).
    bool askYesNo(std::string_view question, DescriptorWatcher& watcher,
                  std::function<void(bool yes)> answered);
    // Ends the question's line, when an answer is still awaited (a stop at the question).
    void endQuestion();

  private:
    Console& console_;
    unsigned ticks_ = 0;
    std::string lastShown_;
    std::optional<ProgressMeter> meter_;
    bool asking_ = false;
};

}  // namespace tarvik::cli
