#pragma once

#include "kit/geometry.h"

// Keyboard focus travel over a window's buttons (Tab and Shift+Tab).
//
// The Tab stops are the window's visible, enabled buttons in document order, except those that
// touch the caption band: a layout draws the frame's own buttons (close, minimise) there, and
// those are reached with the window's keys (Escape, Alt+F4), not with Tab.
//
// Main thread only.
namespace tarvik::kit {

class Control;

// The stop after `from` (forward) or before it (backward), wrapping around. With no focus, or a
// focus that is no stop, forward gives the first stop and backward the last. nullptr when the
// window has no stop at all.
Control* NextTabStop(Control* root, const Rect& captionBand, const Control* from, bool forward);
// Whether Tab reaches `control` in the window whose root is `root`.
bool IsTabStop(Control* root, const Rect& captionBand, const Control* control);

}  // namespace tarvik::kit
