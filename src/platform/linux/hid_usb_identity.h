#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Reading a HID device's USB identity from what the kernel publishes about it.
namespace tarvik {

struct HidUsbIdentity {
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    friend bool operator==(const HidUsbIdentity&, const HidUsbIdentity&) = default;
};

// From a "hid" device's HID_ID property: bus, vendor and product in hexadecimal, joined by colons
// ("0003:00000E3A:0000B370").
std::optional<HidUsbIdentity> ParseHidIdProperty(std::string_view hidId);

// From the sysfs path of a node below a "hid" device, which the kernel names bus, vendor,
// product and instance ("/sys/devices/.../0003:0E3A:B370.0004/hidraw/hidraw2"). The path still
// tells the identity after the device has gone from sysfs.
std::optional<HidUsbIdentity> ParseHidDeviceSyspath(std::string_view syspath);

}  // namespace tarvik
