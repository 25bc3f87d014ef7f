#pragma once

#include <windows.h>

// The Windows side of a layout window, for the program's own Windows code (the save dialog over
// the main window). Windows back end only.
namespace tarvik::kit {
class LayoutWindow;
}

namespace tarvik::kit::win {

// The window's HWND; nullptr before create() and once the window is destroyed.
HWND HwndOf(const LayoutWindow& window);

}  // namespace tarvik::kit::win
