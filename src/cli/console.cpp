#include "cli/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tarvik::cli {
namespace {

bool RedrawingTerminal(int fd) {
    if (::isatty(fd) == 0) return false;
    const char* term = std::getenv("TERM");
    return term == nullptr || std::strcmp(term, "dumb") != 0;
}

std::size_t TerminalWidth() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Clears the line the cursor is on.
constexpr std::string_view kClearLine = "\r\033[K";

}  // namespace

Console::Console(bool json)
    : json_(json), statusLine_(RedrawingTerminal(STDERR_FILENO)), canAsk_(::isatty(STDIN_FILENO)) {}

void Console::showStatus(std::string_view text) {
    if (!statusLine_) return;
    // One line only: a longer one would wrap, and the next redraw could not take it back.
    shown_ = std::string(text.substr(0, TerminalWidth() - 1));
    WriteAll(STDERR_FILENO, std::string(kClearLine) + shown_);
}

void Console::clearStatus() {
    if (!statusLine_ || shown_.empty()) return;
    shown_.clear();
    WriteAll(STDERR_FILENO, kClearLine);
}

void Console::writeErr(std::string_view text) {
    std::fflush(stdout);
    WriteAll(STDERR_FILENO, text);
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
    WriteAll(STDOUT_FILENO, text);
}

}  // namespace tarvik::cli
