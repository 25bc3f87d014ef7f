/*
 * Holds the one sink pointer and turns printf-style calls into whole lines for it.
 */
#include "link/support_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace tarvik {
namespace {

std::atomic<SupportLogSink> installedSink{nullptr};

}  // namespace

void SetSupportLogSink(SupportLogSink sink) { installedSink.store(sink); }

void LogSupportEvent(const char* format, ...) {
    // Loaded once, so the null test and the call below use the same sink even if it is replaced
    // meanwhile.
    const SupportLogSink sink = installedSink.load();
    if (sink == nullptr) return;  // nothing is formatted without --verbose

    std::va_list args;
    va_start(args, format);
    // The measuring pass uses up `args`; the formatting pass needs its own copy.
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string line;
    if (length > 0) {
        // One byte more for the terminator vsnprintf writes, dropped again by pop_back().
        line.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(line.data(), line.size(), format, again);
        line.pop_back();
    }
    va_end(again);
    sink(line);
}

}  // namespace tarvik
