#pragma once

#include <memory>
#include <vector>

#include "platform/descriptor_watcher.h"
#include "platform/device_notifications.h"
#include "platform/linux/udev_hotplug_monitor.h"

// HID interface arrivals and removals from a udev monitor, sent to the registered windows.
//
// The first registration starts the monitor, so events from then on are kept even before the
// main loop runs, and has `watcher` watch its descriptor. Each wake-up drains the monitor and
// sends every window kWmDeviceChange for each change, in order (SendDeviceInterfaceChange).
// Main thread only.
namespace tarvik {

class UdevDeviceNotifications final : public DeviceNotificationService {
public:
    explicit UdevDeviceNotifications(DescriptorWatcher& watcher);
    ~UdevDeviceNotifications() override;
    UdevDeviceNotifications(const UdevDeviceNotifications&) = delete;
    UdevDeviceNotifications& operator=(const UdevDeviceNotifications&) = delete;

    // Only HID interfaces can be followed: a filter of another type or class is refused.
    bool registerNotification(WindowHandle window,
                              const DeviceInterfaceBroadcast& filter) override;

    // The monitor once a registration has started it, for its descriptor and source.
    const UdevHotplugMonitor* monitor() const { return monitor_.get(); }

    // Drains the monitor and sends the changes; what the watcher calls.
    void deliverEvents();

private:
    DescriptorWatcher& watcher_;
    std::unique_ptr<UdevHotplugMonitor> monitor_;
    std::vector<WindowHandle> windows_;
};

}  // namespace tarvik
