// The plug event relay's wake-up on Windows: an event the main loop waits on.
#include <windows.h>

#include "sim/plug_event_relay.h"

namespace tarvik::sim {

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

}  // namespace tarvik::sim
