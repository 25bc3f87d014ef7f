#pragma once

#include <libudev.h>

#include <optional>
#include <string>

#include "platform/linux/hid_usb_identity.h"

// What libudev tells about a present hidraw node.
namespace tarvik {

// The USB identity from the node's parent "hid" device (its HID_ID property). Needs sysfs, so it
// works only while the device is present.
std::optional<HidUsbIdentity> HidrawUsbIdentity(udev_device* hidraw);

// The interface path of a present hidraw node (hid_interface_path.h): its device node and USB
// identity. Nothing when either is missing.
std::optional<std::string> HidrawInterfacePath(udev_device* hidraw);

}  // namespace tarvik
