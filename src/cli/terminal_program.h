#pragma once

#include <string_view>

#include "cli/adapter_session.h"

// The terminal program's entry, shared by the product and the simulated build: reads the command
// line, runs the command and ends the process with its exit code.
namespace tarvik::cli {

// `program` names the program in messages; `instanceLockName` is the single-instance lock it
// shares with the window program of the same build; `install` installs the device services for
// the commands that talk to the adapter. Does not return.
[[noreturn]] void RunTerminalProgram(int argc, char** argv, std::string_view program,
                                     std::string_view instanceLockName,
                                     const ServiceInstaller& install);

}  // namespace tarvik::cli
