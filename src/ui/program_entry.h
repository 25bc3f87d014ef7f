#pragma once

#include <string_view>

// The program entry: runs the main window modally until it is closed or a notification ends the
// program. The caller has created the QApplication and installed the device services of the
// program (the real ones, or the simulated adapter's). `singleInstanceName` names the program's
// own single-instance lock. Returns 0 after the main window closed.
namespace tarvik {

int RunProgramEntry(std::string_view singleInstanceName);

}  // namespace tarvik
