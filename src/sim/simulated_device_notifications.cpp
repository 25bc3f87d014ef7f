#include "sim/simulated_device_notifications.h"

#include <algorithm>

#include "platform/window_messages.h"

namespace tarvik::sim {

bool SimulatedDeviceNotifications::registerNotification(WindowHandle window,
                                                        const DeviceInterfaceBroadcast& filter) {
    if (filter.header.deviceType != kDbtDevTypDeviceInterface ||
        filter.classId != kHidInterfaceClass || !WindowExists(window)) {
        return false;
    }
    const bool known = std::any_of(registrations_.begin(), registrations_.end(),
                                   [window](const Registration& r) { return r.window == window; });
    if (!known) registrations_.push_back({window, relay_.lastSerial()});
    return true;
}

void SimulatedDeviceNotifications::deliver(const PlugEvent& event) {
    // Windows that have gone are forgotten; a handle is never reused.
    std::erase_if(registrations_, [](const Registration& r) { return !WindowExists(r.window); });
    // A copy: a window's handler may run a nested loop in which another window registers.
    const std::vector<Registration> registrations = registrations_;
    const std::uintptr_t change = event.plugged ? kDbtDeviceArrival : kDbtDeviceRemoveComplete;
    for (const Registration& r : registrations) {
        if (event.serial <= r.afterSerial) continue;
        SendDeviceInterfaceChange(r.window, change, kHidInterfaceClass, interfacePath_);
    }
}

}  // namespace tarvik::sim
