/*
 * Runs window timers on QTimer objects kept in a map by (window, id). setTimer() creates or reuses
 * an entry and connects its timeout to the given callback, while killTimer() only stops it.
 * Entries stay in the map until the service is destroyed.
 */
#include "platform/qt/timer_service.h"

#include <QTimer>
#include <chrono>

#include "platform/message_numbers.h"
#include "platform/window_messages.h"

namespace tarvik {
QtTimerService::QtTimerService() = default;

QtTimerService::~QtTimerService() = default;

bool QtTimerService::setTimer(WindowHandle window, std::uintptr_t id, std::uint32_t periodMs,
                              TimerProc proc) {
    if (proc == nullptr || !WindowExists(window)) return false;
    auto& timer = timers_[{window, id}];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        // Never early (see the header), where Qt's default coarse timer may be by up to 5 %.
        timer->setTimerType(Qt::PreciseTimer);
    }
    timer->stop();
    // Drops the connection of an earlier setTimer(); otherwise a restarted timer would call the
    // old proc as well as the new one.
    timer->disconnect();
    QTimer* raw = timer.get();
    QObject::connect(raw, &QTimer::timeout, raw, [raw, window, id, proc] {
        // Checked at each timeout, so a timer whose window has gone runs on until it next falls
        // due.
        if (!WindowExists(window)) {
            raw->stop();
            return;
        }
        proc(window, kWmTimer, id, TimerTimeNow());
    });
    timer->start(std::chrono::milliseconds(periodMs));
    return true;
}

bool QtTimerService::killTimer(WindowHandle window, std::uintptr_t id) {
    // A stopped timer still in the map also gives false; past this check the entry exists, so at()
    // cannot throw.
    if (!isRunning(window, id)) return false;
    timers_.at({window, id})->stop();
    return true;
}

bool QtTimerService::isRunning(WindowHandle window, std::uintptr_t id) const {
    auto it = timers_.find({window, id});
    return it != timers_.end() && it->second->isActive();
}

}  // namespace tarvik
