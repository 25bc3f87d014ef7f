#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

// What the terminal program draws on its one changing line: a spinner while it waits, a progress
// bar while it writes the firmware. Pure formatting, so that it can be checked without a terminal.
namespace tarvik::cli {

// "| text", "/ text", "- text", "\ text" by turns.
std::string SpinnerLine(unsigned tick, std::string_view text);

// Follows the percentages of a write of `totalBytes` and draws the bar with the percentage, the
// rate and the time left. The rate is measured from the first percentage on, so the time the
// erase took before it does not count.
class ProgressMeter {
  public:
    using Clock = std::chrono::steady_clock;

    explicit ProgressMeter(std::uint32_t totalBytes) : total_(totalBytes) {}

    // The line for `percent` (0 to 100) reached at `now`.
    std::string line(unsigned percent, Clock::time_point now);

  private:
    std::uint32_t total_;
    bool started_ = false;
    unsigned firstPercent_ = 0;
    Clock::time_point firstTime_;
};

}  // namespace tarvik::cli
