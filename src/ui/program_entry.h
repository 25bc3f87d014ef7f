#pragma once

// The program entry: runs the main window modally until it is closed or a notification ends the
// program. The caller has created the QApplication and installed the device services of the
// program (the real ones, or the simulated adapter's). Returns 0 after the main window closed.
namespace tarvik {

int RunProgramEntry();

}  // namespace tarvik
