#include "sim/plug_event_relay.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

namespace tarvik::sim {

PlugEventRelay::PlugEventRelay(DescriptorWatcher& watcher, Handler handler)
    : watcher_(watcher), handler_(std::move(handler)) {}

PlugEventRelay::~PlugEventRelay() {
    if (wakeFd_ < 0) return;
    watcher_.unwatch(wakeFd_);
    ::close(wakeFd_);
}

std::int32_t PlugEventRelay::start() {
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) return errno;
    if (!watcher_.watchReadable(wakeFd_, [this] { deliverPending(); })) {
        ::close(wakeFd_);
        wakeFd_ = -1;
        return EINVAL;
    }
    return 0;
}

void PlugEventRelay::push(bool plugged) {
    std::lock_guard lock(mutex_);
    queue_.push_back({plugged, std::chrono::steady_clock::now(), ++lastSerial_});
    // Adds to the counter; a write fails only when the counter would overflow, and then the
    // descriptor is readable anyway.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

std::uint64_t PlugEventRelay::lastSerial() const {
    std::lock_guard lock(mutex_);
    return lastSerial_;
}

void PlugEventRelay::deliverPending() {
    // Reset the wake-up first: a change pushed from now on wakes the loop again.
    std::uint64_t count;
    [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
    // One at a time: the handler may run a nested event loop that calls this again, and the
    // changes must still come out in order.
    for (;;) {
        std::optional<PlugEvent> event;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) return;
            event = queue_.front();
            queue_.pop_front();
        }
        handler_(*event);
    }
}

}  // namespace tarvik::sim
