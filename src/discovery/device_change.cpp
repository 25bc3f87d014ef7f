#include "discovery/adapter_discovery.h"
#include "discovery/adapter_identity.h"
#include "discovery/settle_timer.h"
#include "link/adapter_link.h"
#include "link/link_messages.h"
#include "platform/hid_interface_path.h"
#include "platform/window_messages.h"

namespace tarvik {

int OnDeviceChange(std::uintptr_t event, const DeviceBroadcastHeader* record) {
    const DeviceInterfaceBroadcast* interfaceRecord = AsDeviceInterfaceBroadcast(record);
    if (interfaceRecord == nullptr) return 1;
    // The record lives only while the message is handled: take a copy.
    const std::string name = UpperCaseAscii(interfaceRecord->name);
    if (!ContainsAdapterIdentity(name)) return 1;

    const WindowHandle owner = AdapterLink.ownerWindow;
    if (event == kDbtDeviceArrival) {
        // A new arrival always waits a full period again, with the newest path.
        SetAdapterDevicePath(name);
        RestartSettleTimer(owner);
    } else if (event == kDbtDeviceRemoveComplete) {
        // Recognised by the identity alone, not compared with the stored path: any adapter that
        // goes clears what is stored.
        SetAdapterDevicePath(std::string());
        StopSettleTimer(owner);
        PostWindowMessage(owner, WM_ADAPTER_REMOVED, 0, 0);
    }
    return 1;
}

}  // namespace tarvik
