#include <chrono>
#include <cstdio>
#include <string_view>

#include "link/support_log.h"

namespace tarvik {
namespace {

const char* supportProgramName = "";
std::chrono::steady_clock::time_point supportLogStart;

void writeSupportLine(std::string_view line) {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - supportLogStart;
    // One call per line: stdio locks the stream, so lines from the two threads never mix.
    std::fprintf(stderr, "%s: [%.3f] %.*s\n", supportProgramName, elapsed.count(),
                 static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
}

}  // namespace

void LogSupportEventsToStderr(const char* programName) {
    supportProgramName = programName;
    supportLogStart = std::chrono::steady_clock::now();
    SetSupportLogSink(&writeSupportLine);
}

}  // namespace tarvik
