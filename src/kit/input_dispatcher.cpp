/*
 * Routes a window's input messages to its controls. dispatch() picks the target from the capture,
 * the focus or a hit test, and send() wraps the message in an Event for it; the wheel builds its
 * own. The hot, captured and focused controls are plain pointers that own nothing, so
 * forgetWithin() has to run before a control in one of them is destroyed. Handlers called along
 * the way may come back into this class and change those pointers.
 */
#include "kit/input_dispatcher.h"

#include "kit/accessibility.h"
#include "kit/control.h"
#include "kit/input_messages.h"
#include "kit/layout_window.h"

namespace tarvik::kit {
namespace {

// Climbs the parent chain, counting a control as inside itself. A null candidate gives false, so
// forgetWithin() can pass empty pointers.
bool IsWithin(const Control* candidate, const Control* ancestor) {
    for (const Control* c = candidate; c != nullptr; c = c->parent()) {
        if (c == ancestor) return true;
    }
    return false;
}

}  // namespace

void InputDispatcher::send(Control* control, EventType type, Point mouse, std::uintptr_t wParam,
                           std::intptr_t lParam, std::uint32_t key) {
    if (control == nullptr) return;
    Event event;
    event.type = type;
    event.sender = control;
    event.mouse = mouse;
    event.key = key;
    // The low half of a mouse message's wParam holds the button and modifier bits. A keyboard
    // message has its key code there instead, so its key state stays 0.
    event.keyState = IsMouseEvent(type) ? (wParam & 0xFFFF) : 0;
    event.wParam = wParam;
    event.lParam = lParam;
    control->doEvent(event);
}

void InputDispatcher::trackHot(Point mouse, std::uintptr_t keyState) {
    Control* under = window_.findControlAt(mouse);
    // Movement inside one control, or over no control at all, sends neither enter nor leave.
    if (under == hot_) return;
    // Each step re-reads the members: an event handler may remove controls.
    Control* left = hot_;
    hot_ = nullptr;
    send(left, EventType::MouseLeave, mouse, keyState, 0);
    hot_ = under;
    send(hot_, EventType::MouseEnter, mouse, keyState, 0);
}

void InputDispatcher::dispatch(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    // The halves are signed: an lParam of 0x0010FFFF gives x = -1, y = 16. Keyboard messages don't
    // use this point.
    const Point mouse{PointX(lParam), PointY(lParam)};
    switch (message) {
        case kWmMouseMove:
            // While a control holds the mouse, hot_ is left as it is, so a drag across other
            // controls sends them no enter or leave. The button's release catches up.
            if (captured_ != nullptr) {
                send(captured_, EventType::MouseMove, mouse, wParam, lParam);
            } else {
                trackHot(mouse, wParam);
                send(hot_, EventType::MouseMove, mouse, wParam, lParam);
            }
            return;
        case kWmMouseLeave:
            if (captured_ == nullptr && hot_ != nullptr) {
                Control* left = hot_;
                hot_ = nullptr;
                send(left, EventType::MouseLeave, mouse, 0, 0);
            }
            return;
        case kWmLButtonDown:
        case kWmLButtonDblClk: {
            trackHot(mouse, wParam);
            Control* target = window_.findControlAt(mouse);
            // A press on no control leaves both the focus and the capture unchanged.
            if (target == nullptr) return;
            // A disabled control doesn't take the focus, but it still captures the mouse and
            // receives the event.
            if (target->isEnabled()) setFocus(target);
            captured_ = target;
            send(captured_,
                 message == kWmLButtonDown ? EventType::ButtonDown : EventType::DoubleClick, mouse,
                 wParam, lParam);
            return;
        }
        case kWmLButtonUp: {
            Control* target = captured_ != nullptr ? captured_ : window_.findControlAt(mouse);
            // Released before the event goes out, so the ButtonUp handler already runs without
            // capture and a capture it causes is not wiped afterwards.
            captured_ = nullptr;
            send(target, EventType::ButtonUp, mouse, wParam, lParam);
            trackHot(mouse, wParam);
            return;
        }
        case kWmRButtonDown:
            send(window_.findControlAt(mouse), EventType::RightButtonDown, mouse, wParam, lParam);
            return;
        case kWmRButtonUp:
            send(window_.findControlAt(mouse), EventType::RightButtonUp, mouse, wParam, lParam);
            return;
        case kWmContextMenu:
            send(window_.findControlAt(mouse), EventType::ContextMenu, mouse, wParam, lParam);
            return;
        case kWmMouseWheel: {
            // Wheel messages carry screen coordinates.
            const Point client = window_.mapFromScreen(mouse);
            Control* target = captured_ != nullptr ? captured_ : window_.findControlAt(client);
            // Only the sign of the distance is passed on: 120 gives 0, -120 gives 1. The event is
            // filled in here because send() would take the key state from the same wParam that now
            // holds the direction.
            const std::uintptr_t direction = WheelDelta(wParam) > 0 ? 0 : 1;
            Event event;
            event.type = EventType::ScrollWheel;
            event.sender = target;
            event.mouse = client;
            event.keyState = wParam & 0xFFFF;
            event.wParam = direction;
            event.lParam = lParam;
            if (target != nullptr) target->doEvent(event);
            return;
        }
        case kWmKeyDown:
            send(focused_, EventType::KeyDown, Point{}, wParam, lParam,
                 static_cast<std::uint32_t>(wParam));
            return;
        case kWmKeyUp:
            send(focused_, EventType::KeyUp, Point{}, wParam, lParam,
                 static_cast<std::uint32_t>(wParam));
            return;
        case kWmChar:
            send(focused_, EventType::Char, Point{}, wParam, lParam,
                 static_cast<std::uint32_t>(wParam));
            return;
        default:
            return;
    }
}

void InputDispatcher::setFocus(Control* control) {
    if (control == focused_) return;
    Control* old = focused_;
    focused_ = control;
    send(old, EventType::KillFocus, Point{}, 0, 0);
    // The KillFocus handler may have moved the focus again or removed the new control. The check
    // then skips a SetFocus that no longer applies; the next check does the same for the
    // notification.
    if (focused_ == control) send(focused_, EventType::SetFocus, Point{}, 0, 0);
    // Told after the control's own handling, so that what it shows and what is told agree.
    if (focused_ == control) NotifyAccessibility(&window_, focused_, AccessibleEvent::FocusMoved);
}

// Sends the controls no MouseLeave or KillFocus; only accessibility hears that the focus is gone.
void InputDispatcher::forgetWithin(const Control* control) {
    if (IsWithin(hot_, control)) hot_ = nullptr;
    if (IsWithin(captured_, control)) captured_ = nullptr;
    if (IsWithin(focused_, control)) {
        focused_ = nullptr;
        NotifyAccessibility(&window_, nullptr, AccessibleEvent::FocusMoved);
    }
}

// Drops the three pointers silently, without events or an accessibility notification.
void InputDispatcher::reset() {
    hot_ = nullptr;
    captured_ = nullptr;
    focused_ = nullptr;
}

}  // namespace tarvik::kit
