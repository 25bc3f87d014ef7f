/*
 * Lists the HID device interfaces that are present, through a SetupDi device information set whose
 * handle travels as an opaque HidInterfaceList. The constructor fetches the HID class GUID that
 * the later calls filter by. A caller makes a list, walks it by index from 0 until enumInterface()
 * returns false, asks for paths by the same index, and ends with releaseList(), which frees the
 * set.
 */
#include "platform/win/setupdi_interface_source.h"

#include <setupapi.h>

#include <vector>

#include "platform/win/wide_text.h"

extern "C" {
#include <hidsdi.h>
}

namespace tarvik {
namespace {

HDEVINFO asSet(HidInterfaceList list) { return reinterpret_cast<HDEVINFO>(list); }

}  // namespace

SetupDiInterfaceSource::SetupDiInterfaceSource() { HidD_GetHidGuid(&hidClass_); }

HidInterfaceList SetupDiInterfaceSource::makeList() {
    const HDEVINFO set = SetupDiGetClassDevsW(&hidClass_, nullptr, nullptr,
                                              DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    // SetupDi reports failure as INVALID_HANDLE_VALUE, not null; it becomes 0 here.
    return set == INVALID_HANDLE_VALUE ? 0 : reinterpret_cast<HidInterfaceList>(set);
}

bool SetupDiInterfaceSource::enumInterface(HidInterfaceList list, std::uint32_t index) {
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    return SetupDiEnumDeviceInterfaces(asSet(list), nullptr, &hidClass_, index, &data) != FALSE;
}

bool SetupDiInterfaceSource::interfacePath(HidInterfaceList list, std::uint32_t index,
                                           std::string* path) {
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    if (!SetupDiEnumDeviceInterfaces(asSet(list), nullptr, &hidClass_, index, &data)) return false;
    // The size first, then the detail: its fixed part and the path behind it.
    DWORD required = 0;
    // This call has no buffer and is expected to fail; only `required` matters, and it is checked
    // next.
    SetupDiGetDeviceInterfaceDetailW(asSet(list), &data, nullptr, 0, &required, nullptr);
    if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) return false;
    std::vector<std::uint8_t> buffer(required);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    // The size of the fixed structure, not of the buffer: the system rejects other values.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(asSet(list), &data, detail, required, nullptr,
                                          nullptr)) {
        return false;
    }
    // The path ends at its terminator, which the required size includes.
    const std::size_t room =
        (required - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath)) / sizeof(wchar_t);
    // DevicePath starts at byte 4, so a required size of 204 gives room for (204 - 4) / 2 = 100
    // characters, terminator included.
    const std::wstring_view name(detail->DevicePath, wcsnlen(detail->DevicePath, room));
    *path = Narrow(name);
    return !path->empty();
}

void SetupDiInterfaceSource::releaseList(HidInterfaceList list) {
    SetupDiDestroyDeviceInfoList(asSet(list));
}

}  // namespace tarvik
