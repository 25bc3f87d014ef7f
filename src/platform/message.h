#pragma once

#include <cstdint>

namespace tarvik {

// An opaque window handle. 0 means "no window"; handles are never reused within a process, so a
// message posted to a window that has gone is dropped rather than delivered to a newcomer.
using WindowHandle = std::uintptr_t;

// Identifies a thread that owns a message queue (see thread_messages.h). 0 means "no thread".
using ThreadId = std::uint32_t;

// One queued message: a number with two parameters, addressed to a window or to a thread.
struct Message {
    WindowHandle window = 0;
    std::uint32_t number = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

}  // namespace tarvik
