#include "sim/plug_event_relay.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/eventfd.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <optional>
#include <utility>

namespace tarvik::sim {

PlugEventRelay::PlugEventRelay(DescriptorWatcher& watcher, Handler handler)
    : watcher_(watcher), handler_(std::move(handler)) {}

#ifdef _WIN32
// An auto-reset event: the wait that reports it resets it, and a change pushed afterwards sets it
// again.
PlugEventRelay::~PlugEventRelay() {
    if (wake_ == nullptr) return;
    watcher_.unwatch(wake_);
    CloseHandle(wake_);
}

std::int32_t PlugEventRelay::start() {
    wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (wake_ == nullptr) return static_cast<std::int32_t>(GetLastError());
    if (!watcher_.watchReadable(wake_, [this] { deliverPending(); })) {
        CloseHandle(wake_);
        wake_ = nullptr;
        return ERROR_INVALID_PARAMETER;
    }
    return 0;
}

void PlugEventRelay::wake() {
    SetEvent(wake_);
}

void PlugEventRelay::resetWake() {}
#else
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
#endif

void PlugEventRelay::push(bool plugged) {
    std::lock_guard lock(mutex_);
    queue_.push_back({plugged, std::chrono::steady_clock::now(), ++lastSerial_});
    wake();
}

std::uint64_t PlugEventRelay::lastSerial() const {
    std::lock_guard lock(mutex_);
    return lastSerial_;
}

void PlugEventRelay::deliverPending() {
    // Reset the wake-up first: a change pushed from now on wakes the loop again.
    resetWake();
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
