#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Runs a program the way a shell or a script does and collects what it printed, for the
// terminal program's tests. Every wait is bounded: a program that does not end within the limit
// is killed, and the run says so.
namespace tarvik::testing {

struct ProgramRun {
    int exitCode = -1;  // the exit status, or 128 + signal
    bool timedOut = false;
    std::string out;  // standard output (with a terminal: everything the terminal showed)
    std::string err;  // standard error
};

struct ProgramSetup {
    std::vector<std::string> args;  // the program first
    std::vector<std::string> env;   // NAME=value, added to the test's own environment
    std::string directory;          // working directory; empty: the test's own
    std::chrono::seconds limit{120};
    // Pipes only: the reading end of standard output or error closed at once, as a reader that
    // went away (| head) leaves it.
    bool closedOutput = false;
    bool closedError = false;
    // When set (and the test runs as root), the program runs as this user and group.
    int user = -1;
};

// Standard input is /dev/null; standard output and error are pipes.
ProgramRun RunProgram(const ProgramSetup& setup);

// As RunProgram, and `step` is called with everything printed so far each time more arrives;
// it may send the program a signal or write to its input (`input` is its standard input, a pipe).
using Step = std::function<void(const std::string& printedSoFar, int pid, int input)>;
ProgramRun RunProgramWith(const ProgramSetup& setup, const Step& step);

// On a terminal of its own (a pseudo-terminal as standard input, output and error), as a person
// runs it; `step` may type into it through `input`.
ProgramRun RunOnTerminal(const ProgramSetup& setup, const Step& step);

}  // namespace tarvik::testing
