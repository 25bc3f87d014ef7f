#pragma once

// The programs' command line: --help, --version and --verbose, parsed before any window system is
// touched (with Qt's QCommandLineParser on Linux), so that --help and --version work
// without a display.
namespace tarvik {

struct ProgramDescription {
    const char* name;     // as the user types it, e.g. "tarvik-diagnose"
    const char* summary;  // one sentence for --help
};

struct ProgramOptions {
    bool verbose = false;  // the support log goes to stderr
};

// What the command line asks for: run the program with `options` (kRunProgram), or end at once
// with the returned exit code. --help prints the usage on stdout (0); --version prints the
// program's version and the diagnose firmware it carries (0); an unknown option or any argument
// prints the error and the usage on stderr (2).
inline constexpr int kRunProgram = -1;
int ParseCommandLine(int argc, char** argv, const ProgramDescription& program,
                     ProgramOptions* options);

}  // namespace tarvik
