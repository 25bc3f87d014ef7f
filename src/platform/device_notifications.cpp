/*
 * Keeps the process-wide service pointer and wraps one interface change in a record for a window,
 * passing the address of the record's header as lParam.
 */
#include "platform/device_notifications.h"

#include <atomic>

#include "platform/window_messages.h"

namespace tarvik {
namespace {
std::atomic<DeviceNotificationService*> installedService{nullptr};
}

void InstallDeviceNotificationService(DeviceNotificationService* service) {
    installedService.store(service);
}

DeviceNotificationService* CurrentDeviceNotificationService() { return installedService.load(); }

bool SendDeviceInterfaceChange(WindowHandle window, std::uintptr_t event,
                               const DeviceClassId& classId, std::string_view path) {
    // The member initialisers already set the header's size and device type, which
    // AsDeviceInterfaceBroadcast() checks before it accepts a record.
    DeviceInterfaceBroadcast record;
    record.classId = classId;
    // Only a view: the caller's path text must stay unchanged during the delivery.
    record.name = path;
    // Delivered before this returns, so the record on this stack outlives its use.
    return DeliverWindowMessage(
        Message{window, kWmDeviceChange, event, reinterpret_cast<std::intptr_t>(&record.header)});
}

}  // namespace tarvik
