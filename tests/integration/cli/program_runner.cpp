/*
 * Starts a child process, gathers what it prints and reports how it ended. A run builds its
 * argument and environment arrays, forks, drains the child's output in one poll loop and then
 * waits for the exit status. That order matters: a child that fills a pipe nobody reads would
 * block and not exit. One deadline, fixed after the fork, bounds both the reading and the wait.
 * The pipe and terminal variants set up their descriptors differently and share the rest.
 */
#include "program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace tarvik::testing {
namespace {

using Clock = std::chrono::steady_clock;

// argv and envp are made before fork(): the child only calls what is safe after it.
struct ExecArgs {
    explicit ExecArgs(const ProgramSetup& setup) : args(setup.args) {
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            bool replaced = false;
            for (const std::string& extra : setup.env) {
                // Names are compared up to the '=', so TERM=xterm in the setup drops an inherited
                // TERM=dumb instead of leaving two entries.
                replaced = replaced ||
                           entry.substr(0, entry.find('=')) == extra.substr(0, extra.find('='));
            }
            if (!replaced) env.push_back(entry);
        }
        env.insert(env.end(), setup.env.begin(), setup.env.end());
        // The pointers are taken once both vectors are complete: a later push_back could move the
        // strings and leave them dangling.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
    }
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::vector<char*> argv;
    std::vector<char*> envp;
};

[[noreturn]] void Exec(const ProgramSetup& setup, ExecArgs& exec) {
    if (!setup.directory.empty() && ::chdir(setup.directory.c_str()) != 0) _exit(126);
    // The group goes first, because after setuid() the process no longer has the right to change
    // it.
    if (setup.user >= 0 && ::geteuid() == 0 &&
        (::setgid(static_cast<gid_t>(setup.user)) != 0 ||
         ::setuid(static_cast<uid_t>(setup.user)) != 0)) {
        _exit(126);
    }
    ::execve(exec.argv[0], exec.argv.data(), exec.envp.data());
    _exit(127);
}

// Waits for the child until the deadline, then kills it.
void Reap(int pid, Clock::time_point deadline, ProgramRun* run) {
    int status = 0;
    for (;;) {
        const int r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        // An error other than an interruption leaves exitCode at -1.
        if (r < 0 && errno != EINTR) return;
        if (Clock::now() > deadline) {
            run->timedOut = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child ended by SIGKILL (9) gives 137.
    run->exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Reads the descriptors until each has ended (or the deadline), calling `step` after each read.
void Collect(std::vector<std::pair<int, std::string*>> sources, Clock::time_point deadline, int pid,
             int input, const Step& step, ProgramRun* run) {
    while (!sources.empty()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            run->timedOut = true;
            ::kill(pid, SIGKILL);
            return;
        }
        std::vector<pollfd> fds;
        for (const auto& source : sources) fds.push_back({source.first, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), static_cast<int>(left.count())) < 0 && errno != EINTR) {
            return;
        }
        // Going backwards keeps the indices of `fds` and `sources` in step when an ended source is
        // erased.
        for (std::size_t i = fds.size(); i-- > 0;) {
            if (fds[i].revents == 0) continue;
            char chunk[4096];
            const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {  // the end, or EIO once a terminal's other side has closed
                ::close(fds[i].fd);
                sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            sources[i].second->append(chunk, static_cast<std::size_t>(n));
            // `step` gets all of standard output followed by all of standard error, not the order
            // in which they were printed.
            if (step) step(run->out + run->err, pid, input);
        }
    }
}

ProgramRun RunWithPipes(const ProgramSetup& setup, const Step& step, bool inputPipe) {
    ExecArgs exec(setup);
    ProgramRun run;
    int out[2], err[2], in[2] = {-1, -1};
    // O_CLOEXEC closes the pipe ends at exec, while the dup2() copies stay open. Otherwise the
    // child would hold a reader of its own output, and closing ours would not break the pipe.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0 ||
        (inputPipe && ::pipe2(in, O_CLOEXEC) != 0)) {
        return run;
    }
    const int pid = ::fork();
    if (pid == 0) {
        const int input = inputPipe ? in[0] : ::open("/dev/null", O_RDONLY);
        ::dup2(input, STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        Exec(setup, exec);
    }
    ::close(out[1]);
    ::close(err[1]);
    // The parent keeps no copy of the child's ends: an open writer here would keep read() from
    // reporting the end.
    if (inputPipe) ::close(in[0]);
    const auto deadline = Clock::now() + setup.limit;
    std::vector<std::pair<int, std::string*>> sources;
    if (setup.closedOutput) {
        ::close(out[0]);
    } else {
        sources.emplace_back(out[0], &run.out);
    }
    if (setup.closedError) {
        ::close(err[0]);
    } else {
        sources.emplace_back(err[0], &run.err);
    }
    Collect(sources, deadline, pid, in[1], step, &run);
    // Closed after the output has ended, so the child meets no end of input while it is still
    // printing.
    if (inputPipe) ::close(in[1]);
    Reap(pid, deadline, &run);
    return run;
}

}  // namespace

ProgramRun RunProgram(const ProgramSetup& setup) {
    return RunWithPipes(setup, nullptr, false);
}

ProgramRun RunProgramWith(const ProgramSetup& setup, const Step& step) {
    return RunWithPipes(setup, step, true);
}

ProgramRun RunOnTerminal(const ProgramSetup& setup, const Step& step) {
    ExecArgs exec(setup);
    ProgramRun run;
    winsize size{};
    size.ws_row = 40;
    size.ws_col = 200;
    int terminal = -1;
    const int pid = ::forkpty(&terminal, nullptr, nullptr, &size);
    if (pid < 0) return run;
    if (pid == 0) Exec(setup, exec);
    const auto deadline = Clock::now() + setup.limit;
    // The one descriptor serves for reading and typing, and Collect closes it at the end. Standard
    // error arrives mixed into `out`, so `err` stays empty.
    Collect({{terminal, &run.out}}, deadline, pid, terminal, step, &run);
    Reap(pid, deadline, &run);
    return run;
}

}  // namespace tarvik::testing
