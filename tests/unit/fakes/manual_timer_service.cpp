/*
 * Keeps timers by window and id with an absolute due time; advance() repeatedly picks the earliest
 * one due, moves the clock to it and calls it. The map is searched afresh after each callback, so
 * timers set or killed by a callback count at once.
 */
#include "fakes/manual_timer_service.h"

#include "platform/message_numbers.h"

namespace tarvik {

bool ManualTimerService::setTimer(WindowHandle window, std::uintptr_t id, std::uint32_t periodMs,
                                  TimerProc proc) {
    // Recorded before the check, so refused calls show up in calls() too. A refusal leaves a
    // running timer with the same key untouched.
    calls_.push_back({Call::Set, window, id});
    if (periodMs == 0 || proc == nullptr) return false;
    timers_[{window, id}] = Timer{periodMs, now_ + periodMs, proc};
    return true;
}

bool ManualTimerService::killTimer(WindowHandle window, std::uintptr_t id) {
    calls_.push_back({Call::Kill, window, id});
    return timers_.erase({window, id}) != 0;
}

void ManualTimerService::advance(std::uint32_t ms) {
    const std::uint64_t target = now_ + ms;
    for (;;) {
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            // The strict comparison lets the lower key fire first when two timers are due at the
            // same time.
            if (it->second.due <= target &&
                (next == timers_.end() || it->second.due < next->second.due)) {
                next = it;
            }
        }
        if (next == timers_.end()) break;
        now_ = next->second.due;
        // Rescheduled before the callback, which may erase the entry. With a period of 1000,
        // advance(2500) from 0 fires at 1000 and 2000 and leaves the next firing due at 3000.
        next->second.due += next->second.periodMs;
        // Copied out: the callback may kill or replace this timer.
        const auto [window, id] = next->first;
        const TimerProc proc = next->second.proc;
        proc(window, kWmTimer, id, static_cast<std::uint32_t>(now_));
    }
    now_ = target;
}

bool ManualTimerService::isRunning(WindowHandle window, std::uintptr_t id) const {
    return timers_.count({window, id}) != 0;
}

}  // namespace tarvik
