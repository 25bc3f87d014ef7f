/*
 * Connects the terminal program to a Linux terminal: unbuffered output, answers typed on standard
 * input, and stop signals. Answers and signals both arrive through descriptors that can be
 * watched, so neither needs a blocking read. StopRequests keeps its descriptor in signalFd, which
 * stays -1 until Catch succeeds.
 */
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "cli/terminal_io.h"

namespace tarvik::cli {
namespace {

int Descriptor(Stream stream) {
    return stream == Stream::Out ? STDOUT_FILENO : STDERR_FILENO;
}

int signalFd = -1;

// Take returns raw signal numbers, so the shared constant must equal SIGHUP.
static_assert(kHangUpRequest == SIGHUP);

}  // namespace

bool RedrawsLines(Stream stream) {
    if (::isatty(Descriptor(stream)) == 0) return false;
    const char* term = std::getenv("TERM");
    return term == nullptr || std::strcmp(term, "dumb") != 0;
}

std::size_t TerminalColumns() {
    winsize size{};
    // Standard error is asked because the changing line is drawn there. A width of 0 is passed
    // over: showStatus subtracts 1, which would wrap round to a huge length.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

void WriteText(Stream stream, std::string_view text) {
    const int fd = Descriptor(stream);
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        // Output that cannot be written is dropped without a report.
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

bool InputIsTerminal() {
    return ::isatty(STDIN_FILENO) != 0;
}

std::string SystemErrorText(int code) {
    return std::strerror(code);
}

// Collects chunks until a line end, then stops watching and calls the handler once: "ye" followed
// by "s\n" gives "yes". At end of input or on a read error, what was typed so far is handed over
// with `ended` true. The text is shared because it must outlive this call.
bool AnswerReader::Start(DescriptorWatcher& watcher, Handler handler) {
    auto answer = std::make_shared<std::string>();
    return watcher.watchReadable(STDIN_FILENO, [&watcher, handler, answer] {
        char chunk[256];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
        const bool ended = n <= 0;
        if (!ended) answer->append(chunk, static_cast<std::size_t>(n));
        const auto lineEnd = answer->find('\n');
        if (!ended && lineEnd == std::string::npos) return;
        watcher.unwatch(STDIN_FILENO);
        handler(answer->substr(0, lineEnd), ended);
    });
}

// Blocked before any other thread starts, so that every thread inherits the block and none of
// them takes the signal itself; the signals arrive through a descriptor instead.
bool StopRequests::Catch() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return false;
    signalFd = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    // Left blocked without a descriptor to read them from, the signals could no longer stop the
    // program.
    if (signalFd < 0) pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
    return signalFd >= 0;
}

Watchable StopRequests::Handle() {
    return signalFd;
}

// Takes one pending signal per call, without waiting; 0 means there is none or Catch has not
// succeeded.
int StopRequests::Take() {
    signalfd_siginfo info{};
    if (signalFd < 0 || ::read(signalFd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) {
        return 0;
    }
    return static_cast<int>(info.ssi_signo);
}

}  // namespace tarvik::cli
