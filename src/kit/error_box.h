#pragma once

#include <string_view>

// The kit's own error box for a window whose layout cannot be built, and the end of the process
// that follows it.
//
// Where no user can answer the box, it must not hold the process up: on the Qt back end it
// closes at once on the "offscreen" and "minimal" platforms, and the environment variable
// TARVIK_ERROR_BOX_TIMEOUT_MS (milliseconds) closes it after that time on any platform. The
// message also goes to standard error. Each back end shows its own box.
namespace tarvik::kit {

[[noreturn]] void FailLayout(std::u16string_view layoutFile, std::u16string_view windowName);

}  // namespace tarvik::kit
