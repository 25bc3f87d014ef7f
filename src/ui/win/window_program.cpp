#include "ui/win/window_program.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <vector>

#include "kit/win/backend.h"
#include "kit/window_backend.h"
#include "link/support_log.h"
#include "platform/win/msg_wait_event_loop.h"
#include "platform/win/wide_text.h"
#include "ui/program_entry.h"

namespace tarvik {
namespace {

// The process's arguments in UTF-8, as the shared command line reads them.
std::vector<std::string> Arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(Narrow(wide[i]));
    LocalFree(wide);
    return arguments;
}

bool HasNoStream(DWORD which) {
    return GetFileType(GetStdHandle(which)) == FILE_TYPE_UNKNOWN;
}

// A window program gets no console of its own. Its standard streams are what the one who
// started it handed on: a pipe or a file (a script's redirection, or a console Wine passes on)
// is written as it is. Where there is none, as from a Command Prompt, the program writes into
// the console of the process that started it, if it has one. Only for a command line that makes
// the program write (help, version, an error, --verbose): a program attached to a console ends
// with it, and a double-clicked one has none to attach to anyway.
void ReachStartingConsole() {
    const bool noOut = HasNoStream(STD_OUTPUT_HANDLE), noErr = HasNoStream(STD_ERROR_HANDLE);
    if (!noOut && !noErr) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    // The C runtime's streams were set up at start, without a handle: they are opened again on
    // the console now.
    if (noOut) std::freopen("CONOUT$", "w", stdout);
    if (noErr) std::freopen("CONOUT$", "w", stderr);
}

}  // namespace

int RunWindowsProgram(const ProgramDescription& program, std::string_view singleInstanceName,
                      const WindowsServiceInstaller& install) {
    std::vector<std::string> arguments = Arguments();
    if (arguments.size() > 1) ReachStartingConsole();
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ProgramOptions options;
    if (const int exitCode =
            ParseCommandLine(static_cast<int>(arguments.size()), argv.data(), program, &options);
        exitCode != kRunProgram) {
        return exitCode;
    }
    if (options.verbose) LogSupportEventsToStderr(program.name);

    MsgWaitEventLoop loop;
    if (loop.startError() != 0) {
        std::fprintf(stderr, "%s: the main loop cannot start (error %d)\n", program.name,
                     static_cast<int>(loop.startError()));
        return 1;
    }
    // Posted messages and timers ride on the thread's message queue, which the loop dispatches;
    // the loop itself waits on the services' handles too.
    kit::EnsureWindowServices();
    kit::win::UseEventLoop(&loop);
    std::string error;
    if (const int exitCode = install(loop, &error); exitCode != 0) {
        std::fprintf(stderr, "%s: %s\n", program.name, error.c_str());
        kit::win::UseEventLoop(nullptr);
        return exitCode;
    }
    const int exitCode = RunProgramEntry(singleInstanceName);
    kit::win::UseEventLoop(nullptr);
    return exitCode;
}

}  // namespace tarvik
