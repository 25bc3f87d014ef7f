#pragma once

#include <cstdint>

#include "platform/message.h"

// Timers with an id on a window, firing on the main thread.
namespace tarvik {

// Called on the main thread when a window timer fires: the window, kWmTimer, the timer's id and
// the time in milliseconds since an arbitrary start.
using TimerProc = void (*)(WindowHandle window, std::uint32_t message, std::uintptr_t timerId,
                           std::uint32_t time);

class TimerService {
public:
    virtual ~TimerService() = default;
    // Starts (or restarts) timer `id` on `window`, firing every `periodMs` and calling `proc`.
    // Returns false when it could not be started.
    virtual bool setTimer(WindowHandle window, std::uintptr_t id, std::uint32_t periodMs,
                          TimerProc proc) = 0;
    // Stops timer `id` on `window`; returns false when no such timer ran.
    virtual bool killTimer(WindowHandle window, std::uintptr_t id) = 0;
};

// The process's timer service: the kit installs the Qt one, tests a manual clock.
void InstallTimerService(TimerService* service);
TimerService* CurrentTimerService();

}  // namespace tarvik
