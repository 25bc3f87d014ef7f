/*
 * Turns the system's HID interface arrivals and removals into messages for registered windows.
 * registerNotification() has ensureRegistered() create a message-only window and register it with
 * the system, then lists the caller's window. From then on windowProc() receives the device
 * changes and forward() checks each record, extracts its path and sends it to the listed windows.
 * The message-only window stores this object's address, so the object must stay in place while
 * that window exists.
 */
#include "platform/win/device_notification_window.h"

#include <dbt.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/win/wide_text.h"
#include "platform/window_messages.h"

extern "C" {
#include <hidsdi.h>
}

namespace tarvik {
namespace {

constexpr wchar_t kWindowClass[] = L"TarvikDeviceNotifications";

}  // namespace

DeviceNotificationWindow::~DeviceNotificationWindow() {
    // The registration names the window as its recipient, so it goes first. DestroyWindow works
    // only on the thread that created the window, so the object must be destroyed there.
    if (registration_ != nullptr) UnregisterDeviceNotification(registration_);
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

bool DeviceNotificationWindow::registerNotification(WindowHandle window,
                                                    const DeviceInterfaceBroadcast& filter) {
    if (filter.classId != kHidInterfaceClass || !WindowExists(window)) return false;
    if (!ensureRegistered()) return false;
    // Windows that have gone are removed only here, at the next registration.
    std::erase_if(windows_, [](WindowHandle w) { return !WindowExists(w); });
    // A window that registers twice is listed once, so it gets each change once.
    if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) {
        windows_.push_back(window);
    }
    return true;
}

bool DeviceNotificationWindow::ensureRegistered() {
    if (registration_ != nullptr) return true;
    HidD_GetHidGuid(&hidClass_);
    // A window left by an earlier call whose registration failed is used again.
    if (hwnd_ == nullptr) {
        // The class is registered once per process, whichever object comes first. The result is
        // kept even when it is false, so a failure is not retried.
        static const bool classRegistered = [] {
            WNDCLASSEXW windowClass{};
            windowClass.cbSize = sizeof windowClass;
            windowClass.lpfnWndProc = &windowProc;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = kWindowClass;
            return RegisterClassExW(&windowClass) != 0;
        }();
        if (!classRegistered) return false;
        hwnd_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        if (hwnd_ == nullptr) return false;
        // Messages sent during CreateWindowExW arrive before this is set, which is why
        // windowProc() tests the pointer for null.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = hidClass_;
    registration_ = RegisterDeviceNotificationW(hwnd_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    return registration_ != nullptr;
}

LRESULT CALLBACK DeviceNotificationWindow::windowProc(HWND hwnd, UINT message, WPARAM wParam,
                                                      LPARAM lParam) {
    if (message == WM_DEVICECHANGE &&
        (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE) && lParam != 0) {
        auto* self =
            reinterpret_cast<DeviceNotificationWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self != nullptr) {
            self->forward(wParam, reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam));
        }
        return TRUE;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void DeviceNotificationWindow::forward(WPARAM event, const DEV_BROADCAST_HDR* record) {
    // The name fills the record from this offset on: with an offset of 28, a record of 128 bytes
    // has room for (128 - 28) / 2 = 50 wide characters.
    constexpr std::size_t kNameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
    if (record->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE ||
        record->dbch_size < kNameOffset) {
        return;
    }
    const auto* interfaceRecord =
        reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(record);
    if (std::memcmp(&interfaceRecord->dbcc_classguid, &hidClass_, sizeof hidClass_) != 0) return;
    // The name runs to its terminator, within the size the record gives.
    const std::size_t room = (record->dbch_size - kNameOffset) / sizeof(wchar_t);
    const std::wstring_view name(interfaceRecord->dbcc_name,
                                 wcsnlen(interfaceRecord->dbcc_name, room));
    const std::string path = Narrow(name);
    if (path.empty()) return;
    // A window may go, or register another, while it handles the message: walk a copy.
    const std::vector<WindowHandle> windows = windows_;
    for (WindowHandle window : windows) {
        SendDeviceInterfaceChange(window, event, kHidInterfaceClass, path);
    }
}

}  // namespace tarvik
