#pragma once

#include <map>
#include <memory>
#include <utility>

#include "platform/timers.h"

class QTimer;

// Window timers on QTimer, one per (window, id), firing on the thread that runs Qt's event loop
// (create and use it on the main thread, after the application object exists). A timer can be
// set only on a registered window, and stops by itself once its window is gone.
//
// A timer never fires early: the first time no sooner than one period after setTimer(), then no
// sooner than one period after the previous firing was due, with millisecond precision on the
// monotonic clock. It fires late by however long the main thread is busy when it falls due.
namespace tarvik {

class QtTimerService final : public TimerService {
public:
    QtTimerService();
    ~QtTimerService() override;
    QtTimerService(const QtTimerService&) = delete;
    QtTimerService& operator=(const QtTimerService&) = delete;

    bool setTimer(WindowHandle window, std::uintptr_t id, std::uint32_t periodMs,
                  TimerProc proc) override;
    bool killTimer(WindowHandle window, std::uintptr_t id) override;

    // Whether timer `id` on `window` runs.
    bool isRunning(WindowHandle window, std::uintptr_t id) const;

private:
    // Stopped timers are kept for reuse rather than deleted: a timer's callback may stop it, and
    // a QTimer must not be deleted while it emits.
    std::map<std::pair<WindowHandle, std::uintptr_t>, std::unique_ptr<QTimer>> timers_;
};

}  // namespace tarvik
