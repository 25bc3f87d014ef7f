#pragma once

#include <windows.h>

// The kit's accessibility model (accessibility.h) as MSAA objects, so that screen readers on
// Windows (Narrator and NVDA read MSAA) see the kit's windowless controls: a layout window's
// client object is an IAccessible whose children are its controls, each an IAccessible of its
// own, and the kit's events become WinEvents. Windows back end only; main thread only.
namespace tarvik::kit {
class LayoutWindow;
}

namespace tarvik::kit::win {

// Installs the forwarding of the kit's events as WinEvents, once; later calls do nothing.
void EnsureWinAccessibility();

// The window took the keyboard focus again: the system tells the focus on the window itself, and
// the control that keeps the kit's focus (the one the focus ring is drawn on) is told after it.
void TellFocusAfterActivation(LayoutWindow& window);

// The answer to WM_GETOBJECT for the window `hwnd` of `window`: its client object for
// OBJID_CLIENT. False for every other object id (the system answers those).
bool AnswerGetObject(LayoutWindow& window, HWND hwnd, WPARAM wParam, LPARAM lParam,
                     LRESULT& result);

}  // namespace tarvik::kit::win
