#include "platform/linux/udev_hidraw.h"

#include "platform/hid_interface_path.h"

namespace tarvik {

std::optional<HidUsbIdentity> HidrawUsbIdentity(udev_device* hidraw) {
    // The parent belongs to the child: it is not released separately.
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr);
    if (hid == nullptr) return std::nullopt;
    const char* hidId = udev_device_get_property_value(hid, "HID_ID");
    if (hidId == nullptr) return std::nullopt;
    return ParseHidIdProperty(hidId);
}

std::optional<std::string> HidrawInterfacePath(udev_device* hidraw) {
    const char* node = udev_device_get_devnode(hidraw);
    if (node == nullptr) return std::nullopt;
    const auto identity = HidrawUsbIdentity(hidraw);
    if (!identity) return std::nullopt;
    return MakeHidInterfacePath(node, identity->vendor, identity->product);
}

}  // namespace tarvik
