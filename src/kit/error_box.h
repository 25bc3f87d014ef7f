#pragma once

#include <QString>

// The kit's own error box for a window whose layout cannot be built, and the end of the process
// that follows it.
//
// The box is a plain Qt message box. Where no user can answer it, it must not hold the process
// up: on the "offscreen" and "minimal" platforms it closes at once, and the environment variable
// TARVIK_ERROR_BOX_TIMEOUT_MS (milliseconds) closes it after that time on any platform. The
// message also goes to standard error.
namespace tarvik::kit {

[[noreturn]] void FailLayout(const QString& layoutFile, const QString& windowName);

}  // namespace tarvik::kit
