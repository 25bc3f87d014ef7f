#include "discovery/adapter_discovery.h"
#include "link/support_log.h"
#include "platform/device_notifications.h"

namespace tarvik {
namespace {
bool registered = false;
}

int RegisterAdapterNotification(WindowHandle mainWindow) {
    DeviceInterfaceBroadcast filter;
    filter.classId = kHidInterfaceClass;
    // Not kept and never undone: the registration lasts as long as the process. A failure is
    // not reported; the start-up scan still finds an adapter that is plugged in.
    if (DeviceNotificationService* service = CurrentDeviceNotificationService()) {
        registered = service->registerNotification(mainWindow, filter);
    }
    if (!registered) LogSupportEvent("plugging in and out cannot be followed");
    return 1;
}

bool AdapterNotificationRegistered() { return registered; }

}  // namespace tarvik
