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

// Whether a present hidraw node carries the link's reports, as the report descriptor of its parent
// "hid" device (in sysfs) declares them (CarriesReportChannel). A device with several HID
// interfaces has one node per interface; only this tells its command interface from the others.
// Needs sysfs, so it works only while the device is present.
bool HidrawCarriesReportChannel(udev_device* hidraw);

// The interface path of a present hidraw node (hid_interface_path.h): its device node and USB
// identity. Nothing when either is missing, or when the node does not carry the link's reports:
// the link has nothing to say to such a node, so it is not offered as an interface at all. The
// start-up scan and hot-plug both name nodes through this, so they pick the same node.
std::optional<std::string> HidrawInterfacePath(udev_device* hidraw);

}  // namespace tarvik
