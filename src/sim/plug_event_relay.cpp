#include "sim/plug_event_relay.h"

#include <optional>
#include <utility>

namespace tarvik::sim {

PlugEventRelay::PlugEventRelay(DescriptorWatcher& watcher, Handler handler)
    : watcher_(watcher), handler_(std::move(handler)) {}

// The wake-up (the destructor, start(), wake(), resetWake()) is each system's: sim/linux and
// sim/win.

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
