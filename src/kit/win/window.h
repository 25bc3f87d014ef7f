#pragma once

#include <windows.h>

#include <string>

// The Windows side of a layout window, for the program's own Windows code (the save dialog over
// the main window). Windows back end only.
namespace tarvik::kit {
class LayoutWindow;
}

namespace tarvik::kit::win {

// The window's HWND; nullptr before create() and once the window is destroyed.
HWND HwndOf(const LayoutWindow& window);

// Holds off the end of the session (shutdown, restart, log-off) while `window` shows something
// that must not be cut short, naming `reason` on the system's shutdown screen; AllowSessionEnd
// lifts it. False when the window has no native window or the system did not take the reason
// (the window refuses the end of the session all the same).
bool BlockSessionEnd(const LayoutWindow& window, const std::wstring& reason);
void AllowSessionEnd(const LayoutWindow& window);

}  // namespace tarvik::kit::win
