#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/descriptor_watcher.h"
#include "ui/command_line.h"

// The start of a window program on Windows, shared by the product and the simulated program.
namespace tarvik {

// Installs the program's device services (the real ones, or the simulated adapter's) on the
// main loop; returns 0, or an exit code after writing the reason to `error`.
using WindowsServiceInstaller = std::function<int(DescriptorWatcher& watcher, std::string* error)>;

// Reads the process's command line, then runs the main window on the kit's Win32 back end with
// the main loop waiting on the installed services' handles; returns the process's exit code.
int RunWindowsProgram(const ProgramDescription& program, std::string_view singleInstanceName,
                      const WindowsServiceInstaller& install);

}  // namespace tarvik
