#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/descriptor_watcher.h"

// The terminal program's ends on the system: its standard streams, the answer typed at a
// question, and Ctrl-C. One implementation per system (linux/terminal_io.cpp, win/terminal_io.cpp).
namespace tarvik::cli {

enum class Stream { Out, Err };

// Whether the stream is a terminal that can redraw its last line (\r and the erase-line
// sequence). On Windows this turns the console's handling of those sequences on.
bool RedrawsLines(Stream stream);
// The terminal's width in columns (80 when it cannot be told).
std::size_t TerminalColumns();
// Writes all of the UTF-8 text, as far as the stream takes it. A Windows console is given the
// text as characters, whatever its code page.
void WriteText(Stream stream, std::string_view text);
// Whether standard input is a terminal that a question can be asked on.
bool InputIsTerminal();

// The system's own words for one of its error codes (errno on Linux, a Win32 code on Windows).
std::string SystemErrorText(int code);

// Reads one answer line from standard input without blocking the main loop. Main thread.
class AnswerReader {
  public:
    // Called once on the main thread: the text typed up to the line end (without it), and whether
    // input ended before a line end came.
    using Handler = std::function<void(std::string line, bool ended)>;

    // Starts reading; returns false when standard input cannot be read.
    static bool Start(DescriptorWatcher& watcher, Handler handler);
};

// A hang-up as StopRequests::Take() gives it: SIGHUP's number (on Windows, the console window
// closing).
inline constexpr int kHangUpRequest = 1;

// Ctrl-C, requests to terminate and hang-ups, taken away from their usual effect so that the program
// decides what they mean (at a question, while the firmware is written). Catch() must run before
// any other thread starts.
class StopRequests {
  public:
    // Returns false when they cannot be caught; they then act as usual.
    static bool Catch();
    // What the main loop watches: signalled (readable) when a request came.
    static Watchable Handle();
    // The request that came, as a signal number (SIGINT for Ctrl-C, SIGTERM for a request to
    // terminate, kHangUpRequest for a hang-up), or 0 when none is waiting.
    static int Take();
};

}  // namespace tarvik::cli
