#pragma once

#include <windows.h>

// The DPI the kit's Win32 windows scale to. The program declares itself per-monitor aware (its
// manifest), so the system draws it 1:1 and leaves the scaling to it: one layout pixel is
// DPI / 96 device pixels.
namespace tarvik::kit::win {

inline constexpr UINT kBaseDpi = 96;

// The DPI of the monitor the window is on (GetDpiForWindow), falling back to the screen's
// LOGPIXELSX on systems older than Windows 10 1607, which lack it.
UINT WindowDpi(HWND window);
// The system's DPI (GetDpiForSystem, or the screen's LOGPIXELSX): the scale text is measured at.
UINT SystemDpi();

inline double ScaleOf(UINT dpi) { return dpi == 0 ? 1.0 : static_cast<double>(dpi) / kBaseDpi; }

}  // namespace tarvik::kit::win
