// The plug event relay's wake-up on Linux: an eventfd counter, readable while it is above 0.
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "sim/plug_event_relay.h"

namespace tarvik::sim {

PlugEventRelay::~PlugEventRelay() {
    if (wake_ < 0) return;
    watcher_.unwatch(wake_);
    ::close(wake_);
}

std::int32_t PlugEventRelay::start() {
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) return errno;
    if (!watcher_.watchReadable(wake_, [this] { deliverPending(); })) {
        ::close(wake_);
        wake_ = -1;
        return EINVAL;
    }
    return 0;
}

// Adds to the counter; a write fails only when the counter would overflow, and then the
// descriptor is readable anyway.
void PlugEventRelay::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

void PlugEventRelay::resetWake() {
    std::uint64_t count;
    [[maybe_unused]] const ssize_t n = ::read(wake_, &count, sizeof count);
}

}  // namespace tarvik::sim
