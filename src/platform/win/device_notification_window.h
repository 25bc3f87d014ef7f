#pragma once

#include <windows.h>

#include <dbt.h>

#include <vector>

#include "platform/device_notifications.h"

namespace tarvik {

// Arrivals and removals of HID device interfaces on Windows: a message-only window of its own,
// registered with RegisterDeviceNotificationW for the HID interface class, turns each
// WM_DEVICECHANGE it receives into one for every window registered here
// (SendDeviceInterfaceChange), with the interface path in UTF-8. It needs no window of the kit,
// only a thread that dispatches its messages: the window lives on the thread that registers
// first, the main thread.
class DeviceNotificationWindow : public DeviceNotificationService {
  public:
    DeviceNotificationWindow() = default;
    ~DeviceNotificationWindow() override;
    DeviceNotificationWindow(const DeviceNotificationWindow&) = delete;
    DeviceNotificationWindow& operator=(const DeviceNotificationWindow&) = delete;

    // Refuses a filter of any class but the HID interface class, and a window that does not
    // exist. The system's registration is made on the first call.
    bool registerNotification(WindowHandle window,
                              const DeviceInterfaceBroadcast& filter) override;

    // The message-only window, once made: where the system sends its WM_DEVICECHANGE.
    HWND hwnd() const { return hwnd_; }

  private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool ensureRegistered();
    void forward(WPARAM event, const DEV_BROADCAST_HDR* record);

    GUID hidClass_{};
    HWND hwnd_ = nullptr;
    HDEVNOTIFY registration_ = nullptr;
    std::vector<WindowHandle> windows_;
};

}  // namespace tarvik
