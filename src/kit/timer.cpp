#include "kit/timer.h"

#include <QTimer>

namespace tarvik::kit {

Timer::Timer(std::function<void()> onTick)
    : timer_(std::make_unique<QTimer>()), onTick_(std::move(onTick)) {
    // Qt unregisters a timer destroyed during its own tick, so the callback may destroy it.
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { onTick_(); });
}

Timer::~Timer() = default;

void Timer::start(std::chrono::milliseconds period) { timer_->start(period); }

void Timer::stop() { timer_->stop(); }

bool Timer::isActive() const { return timer_->isActive(); }

}  // namespace tarvik::kit
