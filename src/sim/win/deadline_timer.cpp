// The one-shot timer on Windows: a waitable timer, watched by the main loop.
#include <windows.h>

#include <algorithm>
#include <utility>

#include "sim/deadline_timer.h"

namespace tarvik::sim {

DeadlineTimer::DeadlineTimer(DescriptorWatcher& watcher, std::function<void()> onExpired)
    : watcher_(watcher), onExpired_(std::move(onExpired)) {}

DeadlineTimer::~DeadlineTimer() {
    if (timer_ == nullptr) return;
    watcher_.unwatch(timer_);
    CloseHandle(timer_);
}

std::int32_t DeadlineTimer::start() {
    // Manual reset: it stays signalled until it is armed again or disarmed, and expired() tells
    // a real expiry from a stale wake-up by the deadline.
    timer_ = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    if (timer_ == nullptr) return static_cast<std::int32_t>(GetLastError());
    if (!watcher_.watchReadable(timer_, [this] { expired(); })) {
        CloseHandle(timer_);
        timer_ = nullptr;
        return ERROR_INVALID_PARAMETER;
    }
    return 0;
}

void DeadlineTimer::armAt(Clock::time_point deadline) {
    deadline_ = deadline;
    armed_ = true;
    // Relative due times (negative, in 100 ns units) follow the monotonic clock, as
    // steady_clock does; 0 would mean "now" in absolute time, so at least one unit.
    const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline -
                                                                          Clock::now());
    LARGE_INTEGER due;
    due.QuadPart = -std::max<long long>(1, wait.count() / 100);
    SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE);
}

void DeadlineTimer::disarm() {
    armed_ = false;
    CancelWaitableTimer(timer_);
    // A cancelled timer keeps its signalled state: make it non-signalled by arming it far away.
    LARGE_INTEGER later;
    later.QuadPart = -(365LL * 24 * 3600 * 10'000'000);
    SetWaitableTimer(timer_, &later, 0, nullptr, nullptr, FALSE);
}

void DeadlineTimer::expired() {
    if (!armed_) {
        disarm();
        return;
    }
    if (Clock::now() < deadline_) {
        // Woken before the deadline the steady clock keeps: wait for the rest.
        armAt(deadline_);
        return;
    }
    disarm();
    onExpired_();
}

}  // namespace tarvik::sim
