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

}  // namespace

int RunWindowsProgram(const ProgramDescription& program, std::string_view singleInstanceName,
                      const WindowsServiceInstaller& install) {
    std::vector<std::string> arguments = Arguments();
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
