/*
 * Keeps timers in a map by window and id, and posted messages in a queue. A derived loop sleeps
 * for waitTimeoutMs(), then delivers messages and fires timers; both steps test the quit flag
 * before each callback. The timer map has no lock, so other threads come in through route() alone.
 */
#include "platform/event_loop_core.h"

#include <limits>
#include <vector>

#include "platform/message_numbers.h"

namespace tarvik {

bool EventLoopCore::setTimer(WindowHandle window, std::uintptr_t id, std::uint32_t periodMs,
                             TimerProc proc) {
    if (proc == nullptr || !WindowExists(window)) return false;
    const std::chrono::milliseconds period(periodMs);
    // Setting a running timer again replaces its period and procedure and restarts its wait.
    timers_[{window, id}] = Timer{period, Clock::now() + period, proc};
    return true;
}

bool EventLoopCore::killTimer(WindowHandle window, std::uintptr_t id) {
    return timers_.erase({window, id}) != 0;
}

bool EventLoopCore::isTimerRunning(WindowHandle window, std::uintptr_t id) const {
    return timers_.count({window, id}) != 0;
}

void EventLoopCore::route(const Message& message) {
    // Queued before the wake-up, so the woken loop finds the message.
    queue_.post(message);
    wake();
}

void EventLoopCore::quit(int code) {
    quitting_ = true;
    exitCode_ = code;
}

int EventLoopCore::waitTimeoutMs() const {
    if (timers_.empty()) return -1;
    Clock::time_point next = Clock::time_point::max();
    for (const auto& [key, timer] : timers_) next = std::min(next, timer.due);
    // Rounded up: with 0.4 ms left, rounding down would give 0 and the loop would spin until the
    // timer is due.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
    if (wait <= 0) return 0;
    return wait > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                  : static_cast<int>(wait);
}

void EventLoopCore::deliverMessages() {
    // The count is taken once, so handlers that keep posting cannot hold back the timers.
    for (std::size_t n = queue_.size(); n > 0 && !quitting_; --n) {
        const auto message = queue_.tryGet();
        if (!message) break;
        DeliverWindowMessage(*message);
    }
}

void EventLoopCore::fireDueTimers() {
    // A procedure may set or kill timers, its own included: each is looked up afresh.
    std::vector<TimerKey> due;
    const Clock::time_point now = Clock::now();
    for (const auto& [key, timer] : timers_) {
        if (timer.due <= now) due.push_back(key);
    }
    for (const TimerKey& key : due) {
        if (quitting_) return;
        const auto it = timers_.find(key);
        // A procedure run earlier in this pass may have killed this timer or set it anew with a
        // later due time.
        if (it == timers_.end() || it->second.due > now) continue;
        if (!WindowExists(key.first)) {
            timers_.erase(it);
            continue;
        }
        // Rearmed before the call, because the procedure may erase the entry and leave `it`
        // invalid. Counting from `now` skips missed ticks: a 100 ms timer due at 1000 but reached
        // at 1250 is next due at 1350.
        it->second.due = now + it->second.period;
        it->second.proc(key.first, kWmTimer, key.second, TimerTimeNow());
    }
}

}  // namespace tarvik
