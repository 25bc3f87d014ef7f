#pragma once

#include <string_view>

// The support log: one line per adapter event (what was found, opened, asked and answered) and
// one per failed command, for a user who has to tell support what happened. Silent until the
// program installs a sink (its --verbose option); the windows and their texts never depend on it.
//
// Lines come from the main thread (discovery) and from the link worker, so the sink must take
// calls from both; each call is one whole line without its line end.
namespace tarvik {

using SupportLogSink = void (*)(std::string_view line);

// Installs the sink, or none with nullptr. Install it before the link worker starts.
void SetSupportLogSink(SupportLogSink sink);

// Sends the support log to stderr, one line per event, each beginning with the program's name
// and the seconds since this call.
void LogSupportEventsToStderr(const char* programName);

// Formats one line, printf-style, and hands it to the sink; does nothing without a sink.
void LogSupportEvent(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tarvik
