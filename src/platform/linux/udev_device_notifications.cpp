/*
 * Passes hidraw hot-plug changes from one shared monitor to the registered windows. Registration
 * checks the filter and window, starts the monitor if there is none and hands its descriptor to
 * the watcher, whose callback runs deliverEvents(). That callback holds `this`, so the destructor
 * unwatches the descriptor while the monitor still exists.
 */
#include "platform/linux/udev_device_notifications.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/window_messages.h"

namespace tarvik {

UdevDeviceNotifications::UdevDeviceNotifications(DescriptorWatcher& watcher)
    : watcher_(watcher) {}

UdevDeviceNotifications::~UdevDeviceNotifications() {
    if (monitor_) watcher_.unwatch(monitor_->fd());
}

bool UdevDeviceNotifications::registerNotification(WindowHandle window,
                                                   const DeviceInterfaceBroadcast& filter) {
    if (filter.header.deviceType != kDbtDevTypDeviceInterface ||
        filter.classId != kHidInterfaceClass || !WindowExists(window)) {
        return false;
    }
    if (!monitor_) {
        auto monitor = UdevHotplugMonitor::start();
        if (!monitor) return false;
        // monitor_ is set only once the watch succeeds, so after a failure the next registration
        // starts afresh.
        if (!watcher_.watchReadable(monitor->fd(), [this] { deliverEvents(); })) return false;
        monitor_ = std::move(monitor);
    }
    // A window registered twice still gets each change once.
    if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) {
        windows_.push_back(window);
    }
    return true;
}

void UdevDeviceNotifications::deliverEvents() {
    if (!monitor_) return;
    // Taken in full before any is sent: a window's handler may run a nested event loop, which
    // can call this again.
    std::vector<std::pair<std::uintptr_t, std::string>> changes;
    monitor_->drainEvents([&changes](std::uintptr_t event, const std::string& path) {
        changes.emplace_back(event, path);
    });
    // Windows that have gone are forgotten; a handle is never reused.
    std::erase_if(windows_, [](WindowHandle window) { return !WindowExists(window); });
    // A copy, because a handler may register a window or re-enter this function and so alter
    // windows_ during the loop.
    const std::vector<WindowHandle> windows = windows_;
    for (const auto& [event, path] : changes) {
        for (WindowHandle window : windows) {
            SendDeviceInterfaceChange(window, event, kHidInterfaceClass, path);
        }
    }
}

}  // namespace tarvik
