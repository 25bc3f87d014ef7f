#pragma once

#include <cstdint>
#include <string_view>

#include "platform/device_broadcast.h"
#include "platform/message.h"

// Arrival and removal of device interfaces, told to a window as kWmDeviceChange.
namespace tarvik {

class DeviceNotificationService {
public:
    virtual ~DeviceNotificationService() = default;

    // From now on, sends `window` kWmDeviceChange on the main thread whenever an interface of the
    // filter's class arrives (wParam kDbtDeviceArrival) or has been removed
    // (kDbtDeviceRemoveComplete), lParam pointing at a DeviceInterfaceBroadcast whose name is the
    // interface path. A removal carries the same path as the interface's arrival. Events that
    // happen after this call returns are not lost, even before the main loop runs. Returns false
    // when the service cannot do it. Main thread.
    virtual bool registerNotification(WindowHandle window,
                                      const DeviceInterfaceBroadcast& filter) = 0;
};

// The process's service; nullptr uninstalls it. Main thread, before windows register.
void InstallDeviceNotificationService(DeviceNotificationService* service);
DeviceNotificationService* CurrentDeviceNotificationService();

// Sends kWmDeviceChange with `event` and an interface record (class, path) to `window`: the
// window has handled it when the call returns. Returns false, and sends nothing, when the window
// does not exist. Main thread.
bool SendDeviceInterfaceChange(WindowHandle window, std::uintptr_t event,
                               const DeviceClassId& classId, std::string_view path);

}  // namespace tarvik
