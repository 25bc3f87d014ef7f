#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "platform/message_numbers.h"

// The records kWmDeviceChange carries, and the filter a window registers for device notifications.
//
// kWmDeviceChange is sent, not posted: the device-notification service hands it to the window
// synchronously on the main thread (DeliverWindowMessage), with lParam pointing at the header of a
// record on the sender's stack. The record, and the text its name views, live only while the
// message is being handled; a receiver copies what it keeps. Nothing is allocated per event, so
// nothing can leak when the window has gone before the event is handled.
namespace tarvik {

// Names a class of device interfaces, 16 bytes like a class GUID.
struct DeviceClassId {
    std::uint8_t bytes[16] = {};
    friend bool operator==(const DeviceClassId&, const DeviceClassId&) = default;
};

// The class of HID device interfaces (hidraw nodes on Linux): the bytes of the HID interface
// class GUID {4D1E55B2-F16F-11CF-88CB-001111000030} as Windows lays a GUID out in memory, so that
// a notification filter of this class is the one Windows registers.
inline constexpr DeviceClassId kHidInterfaceClass = {{0xB2, 0x55, 0x1E, 0x4D, 0x6F, 0xF1, 0xCF,
                                                      0x11, 0x88, 0xCB, 0x00, 0x11, 0x11, 0x00,
                                                      0x00, 0x30}};

// The start of every record: the record's size in bytes and its device type.
struct DeviceBroadcastHeader {
    std::uint32_t size = 0;
    std::uint32_t deviceType = 0;
    std::uint32_t reserved = 0;
};

// A record of device type 5 (kDbtDevTypDeviceInterface): one interface of a class, by its path.
// As a notification filter it names the class and leaves the name empty.
struct DeviceInterfaceBroadcast {
    DeviceBroadcastHeader header{sizeof(DeviceInterfaceBroadcast), kDbtDevTypDeviceInterface, 0};
    DeviceClassId classId{};
    std::string_view name;
};

// The header is the record's first member, so a pointer to one is a pointer to the other.
static_assert(std::is_standard_layout_v<DeviceInterfaceBroadcast>);

// The interface record that `header` begins, or nullptr when there is no record, its device type
// is not 5 or it is too short to be an interface record.
inline const DeviceInterfaceBroadcast* AsDeviceInterfaceBroadcast(
    const DeviceBroadcastHeader* header) {
    if (header == nullptr || header->deviceType != kDbtDevTypDeviceInterface ||
        header->size < sizeof(DeviceInterfaceBroadcast)) {
        return nullptr;
    }
    return reinterpret_cast<const DeviceInterfaceBroadcast*>(header);
}

}  // namespace tarvik
