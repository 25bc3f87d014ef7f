#include "cli/console.h"

#include <cstdio>

#include "cli/terminal_io.h"

namespace tarvik::cli {
namespace {

// Clears the line the cursor is on.
constexpr std::string_view kClearLine = "\r\033[K";

}  // namespace

Console::Console(bool json)
    : json_(json), statusLine_(RedrawsLines(Stream::Err)), canAsk_(InputIsTerminal()) {}

void Console::showStatus(std::string_view text) {
    if (!statusLine_) return;
    // One line only: a longer one would wrap, and the next redraw could not take it back.
    shown_ = std::string(text.substr(0, TerminalColumns() - 1));
    WriteText(Stream::Err, std::string(kClearLine) + shown_);
}

void Console::clearStatus() {
    if (!statusLine_ || shown_.empty()) return;
    shown_.clear();
    WriteText(Stream::Err, kClearLine);
}

void Console::writeErr(std::string_view text) {
    std::fflush(stdout);
    WriteText(Stream::Err, text);
}

void Console::note(std::string_view line) {
    const std::string again = shown_;
    clearStatus();
    writeErr(std::string(line) + "\n");
    if (!again.empty()) showStatus(again);
}

void Console::ask(std::string_view question) {
    clearStatus();
    writeErr(question);
}

void Console::out(std::string_view text) {
    clearStatus();
    WriteText(Stream::Out, text);
}

}  // namespace tarvik::cli
