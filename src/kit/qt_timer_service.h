#pragma once

#include <map>
#include <memory>
#include <utility>

#include "kit/timer.h"
#include "platform/timers.h"

// The platform's window timers on Qt's event loop. A tick calls the timer's procedure, or, when
// it has none, delivers WM_TIMER with the timer's id to the window's message hook. A timer whose
// window is gone stops at its next tick.
//
// Main thread only.
namespace tarvik::kit {

class QtTimerService final : public TimerService {
public:
    bool setTimer(WindowHandle window, std::uintptr_t id, std::uint32_t periodMs,
                  TimerProc proc) override;
    bool killTimer(WindowHandle window, std::uintptr_t id) override;

private:
    void tick(WindowHandle window, std::uintptr_t id);

    struct Entry {
        std::unique_ptr<Timer> timer;
        TimerProc proc = nullptr;
    };
    std::map<std::pair<WindowHandle, std::uintptr_t>, Entry> timers_;
};

}  // namespace tarvik::kit
