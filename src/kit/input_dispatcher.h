#pragma once

#include <cstdint>

#include "kit/event.h"
#include "kit/geometry.h"

// Hands a window's input messages to its controls as events: mouse messages to the control under
// the pointer (or to the one that holds the mouse while a button is down), keyboard messages to
// the control with the focus. Keeps track of the control under the pointer (enter / leave), the
// one holding the mouse and the focused one.
//
// Main thread only.
namespace tarvik::kit {

class Control;
class LayoutWindow;

class InputDispatcher {
public:
    explicit InputDispatcher(LayoutWindow& window) : window_(window) {}

    // Hands one input message to the controls; other messages are ignored.
    void dispatch(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

    Control* focused() const { return focused_; }
    Control* hot() const { return hot_; }
    void setFocus(Control* control);

    // Forgets `control` and everything inside it (it is going away or being hidden).
    void forgetWithin(const Control* control);
    void reset();

private:
    void send(Control* control, EventType type, Point mouse, std::uintptr_t wParam,
              std::intptr_t lParam, std::uint32_t key = 0);
    void trackHot(Point mouse, std::uintptr_t keyState);

    LayoutWindow& window_;
    Control* hot_ = nullptr;
    Control* captured_ = nullptr;
    Control* focused_ = nullptr;
};

}  // namespace tarvik::kit
