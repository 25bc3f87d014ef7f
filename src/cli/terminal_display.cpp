/*
 * Formats the spinner line from a tick alone, and the progress line from a percentage and a time
 * measured against the first call.
 */
#include "cli/terminal_display.h"

#include <cstdio>

namespace tarvik::cli {
namespace {

constexpr unsigned kBarWidth = 30;

// A rate or a time needs this much of the write behind it to mean anything.
constexpr double kShortestMeasurement = 0.25;

}  // namespace

std::string SpinnerLine(unsigned tick, std::string_view text) {
    static constexpr char kFrames[] = {'|', '/', '-', '\\'};
    std::string line(1, kFrames[tick % 4]);
    line += ' ';
    line += text;
    return line;
}

std::string ProgressMeter::line(unsigned percent, Clock::time_point now) {
    // Keeps the bar within its width and 100 - percent below from wrapping around.
    if (percent > 100) percent = 100;
    if (!started_) {
        started_ = true;
        firstPercent_ = percent;
        firstTime_ = now;
    }
    std::string bar(kBarWidth, '.');
    bar.replace(0, percent * kBarWidth / 100, percent * kBarWidth / 100, '#');

    const double seconds = std::chrono::duration<double>(now - firstTime_).count();
    const double done = static_cast<double>(total_) * (percent - firstPercent_) / 100.0;
    // Placeholders as wide as the usual figures, so the columns stay put when numbers replace
    // them.
    char rate[32] = "   -- KiB/s";
    char left[32] = "--:-- left";
    // With 65536 bytes in total, going from 0% to 50% in 2 seconds gives 16.0 KiB/s and 0:02 left.
    // Requiring done > 0 avoids a division by zero.
    if (seconds >= kShortestMeasurement && done > 0) {
        const double bytesPerSecond = done / seconds;
        std::snprintf(rate, sizeof rate, "%5.1f KiB/s", bytesPerSecond / 1024.0);
        const double remaining = static_cast<double>(total_) * (100 - percent) / 100.0;
        const auto secondsLeft = static_cast<unsigned long>(remaining / bytesPerSecond + 0.5);
        std::snprintf(left, sizeof left, "%2lu:%02lu left", secondsLeft / 60, secondsLeft % 60);
    }
    char text[128];
    std::snprintf(text, sizeof text, "[%s] %3u%%  %s  %s", bar.c_str(), percent, rate, left);
    return text;
}

}  // namespace tarvik::cli
