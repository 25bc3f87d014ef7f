#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/hid_usb_identity.h"

// Turns hidraw add and remove events into interface arrivals and removals.
//
// A removal must carry the same interface path as the arrival did, but by then the node's sysfs
// directory (and with it the parent "hid" device's HID_ID) is gone. So each arrival's path is
// remembered by sysfs path until its removal. A node that was already present before the events
// were followed is named at removal from its sysfs path, which still spells out the identity.
namespace tarvik {

// What one udev event says about a hidraw node.
struct HidrawEvent {
    std::string_view action;   // "add", "remove", or another action that is ignored
    std::string_view syspath;  // the node's sysfs path
    std::string_view devnode;  // "/dev/hidrawN"; may be empty
    // From the parent "hid" device while it is present; nothing at removal.
    std::optional<HidUsbIdentity> identity;
};

struct InterfaceChange {
    std::uintptr_t event = 0;  // kDbtDeviceArrival or kDbtDeviceRemoveComplete
    std::string path;
    friend bool operator==(const InterfaceChange&, const InterfaceChange&) = default;
};

class HidrawHotplugPaths {
public:
    // The interface change an event means, or nothing when it means none or the node cannot be
    // named.
    std::optional<InterfaceChange> translate(const HidrawEvent& event);

private:
    std::map<std::string, std::string, std::less<>> pathBySyspath_;
};

}  // namespace tarvik
