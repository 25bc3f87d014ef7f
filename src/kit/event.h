#pragma once

#include <cstdint>

#include "kit/geometry.h"

// What reaches a control's event hook: the window turns its input messages, focus changes and
// timer ticks into these.
namespace tarvik::kit {

class Control;

enum class EventType {
    MouseMove,
    MouseEnter,
    MouseLeave,
    MouseHover,
    ButtonDown,
    ButtonUp,
    DoubleClick,
    RightButtonDown,
    RightButtonUp,
    ContextMenu,
    // wParam: 0 rolled away from the user (up), 1 towards the user (down).
    ScrollWheel,
    KeyDown,
    KeyUp,
    Char,
    SetFocus,
    KillFocus,
    // wParam: the control's timer id.
    Timer,
};

struct Event {
    EventType type = EventType::MouseMove;
    Control* sender = nullptr;  // the control the event is for
    Point mouse;               // pointer position in client coordinates
    std::uint32_t key = 0;      // virtual-key code (key events) or UTF-16 code unit (Char)
    std::uintptr_t keyState = 0;  // MK_* flags of mouse events
    std::uintptr_t wParam = 0;    // the message's parameters, as translated
    std::intptr_t lParam = 0;
};

// Events that come from the mouse: the ones a control that takes no mouse input passes on.
constexpr bool IsMouseEvent(EventType type) {
    switch (type) {
        case EventType::MouseMove:
        case EventType::MouseEnter:
        case EventType::MouseLeave:
        case EventType::MouseHover:
        case EventType::ButtonDown:
        case EventType::ButtonUp:
        case EventType::DoubleClick:
        case EventType::RightButtonDown:
        case EventType::RightButtonUp:
        case EventType::ContextMenu:
        case EventType::ScrollWheel:
            return true;
        default:
            return false;
    }
}

constexpr bool IsKeyEvent(EventType type) {
    return type == EventType::KeyDown || type == EventType::KeyUp || type == EventType::Char;
}

}  // namespace tarvik::kit
