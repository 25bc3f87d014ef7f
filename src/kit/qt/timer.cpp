#include "kit/timer.h"

#include <QTimer>

namespace tarvik::kit {

struct Timer::Native {
    QTimer timer;
};

Timer::Timer(std::function<void()> onTick)
    : native_(std::make_unique<Native>()), onTick_(std::move(onTick)) {
    // Qt's default coarse timers may tick up to 5 % early to bunch wake-ups; a precise timer
    // ticks no earlier than its period on the monotonic clock, to the millisecond.
    native_->timer.setTimerType(Qt::PreciseTimer);
    // Qt unregisters a timer destroyed during its own tick, so the callback may destroy it.
    QObject::connect(&native_->timer, &QTimer::timeout, [this] { onTick_(); });
}

Timer::~Timer() = default;

void Timer::start(std::chrono::milliseconds period) { native_->timer.start(period); }

void Timer::stop() { native_->timer.stop(); }

bool Timer::isActive() const { return native_->timer.isActive(); }

}  // namespace tarvik::kit
