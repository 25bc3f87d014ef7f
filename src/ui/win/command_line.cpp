/*
 * Parses the arguments by hand and either prints an answer with an exit code or lets the program
 * run. One pass over the arguments only collects flags and stops at the first unknown one; the
 * flags are acted on afterwards, help before version. The caller's options are written only when
 * the program is to run.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "firmware/diagnose_firmware.h"
#include "tarvik_version.h"
#include "ui/command_line.h"

// The command line on Windows, with the same options, texts and exit codes as on Linux. The
// arguments come in UTF-8 (the entry converts them from the system's UTF-16).
namespace tarvik {
namespace {

std::string HelpText(const ProgramDescription& program) {
    return std::string("Usage: ") + program.name + " [options]\n" + program.summary +
           "\n\n"
           "Options:\n"
           "  -h, --help     Show this help and exit.\n"
           "  -v, -V, --version\n"
           "                 Show the program's version and the diagnose firmware it carries, and\n"
           "                 exit.\n"
           "  --verbose      Write one line to stderr for every adapter event and every failed\n"
           "                 command (for support requests).\n";
}

}  // namespace

int ParseCommandLine(int argc, char** argv, const ProgramDescription& program,
                     ProgramOptions* options) {
    bool help = false, version = false, verbose = false;
    // Starts at 1 to pass over the program name. Acting after the loop lets a bad argument win:
    // "--help foo" returns 2, not 0.
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0) {
            help = true;
        } else if (std::strcmp(argument, "-v") == 0 || std::strcmp(argument, "-V") == 0 ||
                   std::strcmp(argument, "--version") == 0) {
            version = true;
        } else if (std::strcmp(argument, "--verbose") == 0) {
            verbose = true;
        } else {
            // A lone "-" counts as a plain argument, and so does an empty string, whose second
            // character is never read.
            const bool option = argument[0] == '-' && argument[1] != '\0';
            // Drops the leading dashes from the name shown: "--foo" gives 'foo' and "-x" gives
            // 'x'.
            std::fprintf(stderr, option ? "%s: Unknown option '%s'.\n" : "%s: unexpected argument '%s'.\n",
                         program.name, option ? argument + (argument[1] == '-' ? 2 : 1) : argument);
            std::fputs(HelpText(program).c_str(), stderr);
            return 2;
        }
    }
    if (help) {
        std::fputs(HelpText(program).c_str(), stdout);
        return 0;
    }
    if (version) {
        // The precision bounds the version text by its size, so it needs no closing NUL.
        std::printf("%s %.*s\ndiagnose firmware: %s\n", program.name,
                    static_cast<int>(kProgramVersion.size()), kProgramVersion.data(),
                    CarriedFirmwareVersion().c_str());
        return 0;
    }
    options->verbose = verbose;
    return kRunProgram;
}

}  // namespace tarvik
