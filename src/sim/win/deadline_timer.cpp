// The one-shot timer on Windows: a waitable timer, watched by the main loop.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "sim/deadline_timer.h"

namespace tarvik::sim {

struct DeadlineTimer::Native {
    HANDLE timer = nullptr;  // a manual-reset waitable timer
    // The deadline armed, and whether one is: the timer may wake the loop before the deadline
    // the steady clock keeps, or after it was disarmed.
    Clock::time_point deadline;
    bool armed = false;
};

DeadlineTimer::DeadlineTimer(DescriptorWatcher& watcher, std::function<void()> onExpired)
    : watcher_(watcher), onExpired_(std::move(onExpired)), native_(std::make_unique<Native>()) {}

DeadlineTimer::~DeadlineTimer() {
    if (native_->timer == nullptr) return;
    watcher_.unwatch(native_->timer);
    CloseHandle(native_->timer);
}

std::int32_t DeadlineTimer::start() {
    // Manual reset: it stays signalled until it is armed again or disarmed, and expired() tells
    // a real expiry from a stale wake-up by the deadline.
    native_->timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    if (native_->timer == nullptr) return static_cast<std::int32_t>(GetLastError());
    if (!watcher_.watchReadable(native_->timer, [this] { expired(); })) {
        CloseHandle(native_->timer);
        native_->timer = nullptr;
        return ERROR_INVALID_PARAMETER;
    }
    return 0;
}

void DeadlineTimer::armAt(Clock::time_point deadline) {
    native_->deadline = deadline;
    native_->armed = true;
    // Relative due times (negative, in 100 ns units) follow the monotonic clock, as
    // steady_clock does; 0 would mean "now" in absolute time, so at least one unit.
    const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline -
                                                                          Clock::now());
    LARGE_INTEGER due;
    due.QuadPart = -std::max<long long>(1, wait.count() / 100);
    SetWaitableTimer(native_->timer, &due, 0, nullptr, nullptr, FALSE);
}

void DeadlineTimer::disarm() {
    native_->armed = false;
    CancelWaitableTimer(native_->timer);
    // A cancelled timer keeps its signalled state: make it non-signalled by arming it far away.
    LARGE_INTEGER later;
    later.QuadPart = -(365LL * 24 * 3600 * 10'000'000);
    SetWaitableTimer(native_->timer, &later, 0, nullptr, nullptr, FALSE);
}

void DeadlineTimer::expired() {
    if (!native_->armed) {
        disarm();
        return;
    }
    if (Clock::now() < native_->deadline) {
        // Woken before the deadline the steady clock keeps: wait for the rest.
        armAt(native_->deadline);
        return;
    }
    disarm();
    onExpired_();
}

}  // namespace tarvik::sim
