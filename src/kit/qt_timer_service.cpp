/*
 * Keeps one timer per pair of window and id; each expiry enters tick(), which looks the pair up
 * again before calling out.
 */
#include "kit/qt_timer_service.h"

#include <QElapsedTimer>

#include "platform/message_numbers.h"
#include "platform/window_messages.h"

namespace tarvik::kit {
namespace {

std::uint32_t MillisecondsSinceStart() {
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    // Counts from the first call, not from program start; the cast wraps to 0 after 2^32 ms, about
    // 49.7 days.
    return static_cast<std::uint32_t>(clock.elapsed());
}

}  // namespace

bool QtTimerService::setTimer(WindowHandle window, std::uintptr_t id, std::uint32_t periodMs,
                              TimerProc proc) {
    if (!IsWindow(window)) return false;
    // Creates the entry on first use. Setting an existing pair again keeps its Timer and only
    // replaces the procedure and restarts the period.
    Entry& entry = timers_[{window, id}];
    if (entry.timer == nullptr) {
        entry.timer = std::make_unique<Timer>([this, window, id] { tick(window, id); });
    }
    entry.proc = proc;
    entry.timer->start(std::chrono::milliseconds(periodMs));
    return true;
}

bool QtTimerService::killTimer(WindowHandle window, std::uintptr_t id) {
    return timers_.erase({window, id}) != 0;
}

void QtTimerService::tick(WindowHandle window, std::uintptr_t id) {
    const auto it = timers_.find({window, id});
    if (it == timers_.end()) return;
    if (!IsWindow(window)) {
        timers_.erase(it);
        return;
    }
    // The procedure may kill or restart this very timer, so nothing of the entry is used after.
    const TimerProc proc = it->second.proc;
    if (proc != nullptr) {
        proc(window, WM_TIMER, id, MillisecondsSinceStart());
    } else {
        DeliverWindowMessage(Message{window, WM_TIMER, id, 0});
    }
}

}  // namespace tarvik::kit
