#include "platform/terminal_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

// What a closed pipe and a hang-up do to the window program (the terminal program takes them
// through its own stop requests). Each case runs in a child process of its own: the signal
// settings are the process's.
namespace tarvik {
namespace {

// The child's end: its exit code, or 128 + the signal that ended it.
int InChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Writes into a pipe whose reader has gone; returns the write's errno.
int WriteIntoAClosedPipe() {
    int ends[2];
    if (pipe(ends) != 0) return 100;
    close(ends[0]);
    const ssize_t n = write(ends[1], "x", 1);
    return n < 0 ? errno : 0;
}

TEST(TerminalSignals, AClosedPipeAndAHangUpDoNotEndAHeldWrite) {
    struct Case {
        const char* what;
        std::function<int()> body;
        int end;
    };
    const Case cases[] = {
        {"a closed pipe, as ever", [] { return WriteIntoAClosedPipe(); }, 128 + SIGPIPE},
        {"a closed pipe, ignored",
         [] {
             IgnoreBrokenPipes();
             return WriteIntoAClosedPipe();
         },
         EPIPE},
        {"a hang-up, as ever",
         [] {
             raise(SIGHUP);
             return 0;
         },
         128 + SIGHUP},
        {"a hang-up while held",
         [] {
             const HangUpHold hold;
             raise(SIGHUP);
             return 0;
         },
         0},
        {"a hang-up after the hold",
         [] {
             { const HangUpHold hold; }
             raise(SIGHUP);
             return 0;
         },
         128 + SIGHUP},
        {"a hang-up while one of two holds is left",
         [] {
             const HangUpHold outer;
             { const HangUpHold inner; }
             raise(SIGHUP);
             return 0;
         },
         0},
    };
    for (const Case& c : cases) EXPECT_EQ(InChild(c.body), c.end) << c.what;
}

}  // namespace
}  // namespace tarvik
