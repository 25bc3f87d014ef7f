#include "sim/deadline_timer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

namespace tarvik::sim {

struct DeadlineTimer::Native {
    int fd = -1;  // a timerfd on the monotonic clock
};

DeadlineTimer::DeadlineTimer(DescriptorWatcher& watcher, std::function<void()> onExpired)
    : watcher_(watcher), onExpired_(std::move(onExpired)), native_(std::make_unique<Native>()) {}

DeadlineTimer::~DeadlineTimer() {
    if (native_->fd < 0) return;
    watcher_.unwatch(native_->fd);
    ::close(native_->fd);
}

std::int32_t DeadlineTimer::start() {
    // steady_clock is CLOCK_MONOTONIC on Linux, so its time points are the timer's own.
    native_->fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (native_->fd < 0) return errno;
    if (!watcher_.watchReadable(native_->fd, [this] { expired(); })) {
        ::close(native_->fd);
        native_->fd = -1;
        return EINVAL;
    }
    return 0;
}

void DeadlineTimer::armAt(Clock::time_point deadline) {
    auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
    // A zero value would disarm the timer instead of firing it at once.
    if (ns <= 0) ns = 1;
    itimerspec expiry{};
    expiry.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    expiry.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    ::timerfd_settime(native_->fd, TFD_TIMER_ABSTIME, &expiry, nullptr);
}

void DeadlineTimer::disarm() {
    const itimerspec expiry{};
    ::timerfd_settime(native_->fd, 0, &expiry, nullptr);
}

void DeadlineTimer::expired() {
    std::uint64_t expirations = 0;
    // Nothing to read: the timer was re-armed or disarmed after it became readable.
    if (::read(native_->fd, &expirations, sizeof expirations) != sizeof expirations) return;
    onExpired_();
}

}  // namespace tarvik::sim
