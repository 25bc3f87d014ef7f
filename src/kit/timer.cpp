#include "kit/timer.h"

#include <QTimer>

namespace tarvik::kit {

Timer::Timer(std::function<void()> onTick)
    : timer_(std::make_unique<QTimer>()), onTick_(std::move(onTick)) {
    // Qt's default coarse timers may tick up to 5 % early to bunch wake-ups; a precise timer
    // ticks no earlier than its period on the monotonic clock, to the millisecond.
    timer_->setTimerType(Qt::PreciseTimer);
    // Qt unregisters a timer destroyed during its own tick, so the callback may destroy it.
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { onTick_(); });
}

Timer::~Timer() = default;

void Timer::start(std::chrono::milliseconds period) { timer_->start(period); }

void Timer::stop() { timer_->stop(); }

bool Timer::isActive() const { return timer_->isActive(); }

}  // namespace tarvik::kit
