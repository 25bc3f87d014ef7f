#pragma once

#include <QApplication>
#include <memory>

namespace tarvik {

// Creates the program's QApplication. When the window system cannot be started (no display, a
// display that does not answer, a platform plugin that is missing or fails), Qt would abort the
// process with a paragraph of advice; instead this prints one line on stderr, beginning with
// `programName`, and ends the process with exit code 1. Qt's other messages during the start
// are passed on unchanged once the start succeeded.
//
// `argc` and `argv` must outlive the application, as QApplication requires.
std::unique_ptr<QApplication> StartWindowSystemOrExit(int& argc, char** argv,
                                                      const char* programName);

}  // namespace tarvik
