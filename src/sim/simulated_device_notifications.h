#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/device_notifications.h"
#include "sim/plug_event_relay.h"

// The simulated adapter's plug changes, told to the registered windows as kWmDeviceChange with
// the adapter's interface path. Main thread.
namespace tarvik::sim {

class SimulatedDeviceNotifications final : public DeviceNotificationService {
  public:
    SimulatedDeviceNotifications(const PlugEventRelay& relay, std::string interfacePath)
        : relay_(relay), interfacePath_(std::move(interfacePath)) {}

    // Only HID interfaces can be followed: a filter of another type or class is refused, and so
    // is a handle that is not a window. A window hears of every change from now on, none from
    // before.
    bool registerNotification(WindowHandle window, const DeviceInterfaceBroadcast& filter) override;

    // Sends each window that registered before the change kDbtDeviceArrival or
    // kDbtDeviceRemoveComplete.
    void deliver(const PlugEvent& event);

  private:
    struct Registration {
        WindowHandle window;
        std::uint64_t afterSerial;  // the window hears of changes with a later serial
    };

    const PlugEventRelay& relay_;
    const std::string interfacePath_;
    std::vector<Registration> registrations_;
};

}  // namespace tarvik::sim
