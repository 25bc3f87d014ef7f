/*
 * Checks two parsers that take a USB vendor and product pair out of text: one reads a HID_ID
 * property, the other finds the HID device's name inside a sysfs path. Both give std::nullopt for
 * text that departs from the expected form, rather than a partial or shortened identity.
 */
#include "platform/linux/hid_usb_identity.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

struct IdentityCase {
    const char* text;
    std::optional<HidUsbIdentity> identity;
};

// The digits are read in either case, and leading zeros are fine: 00000E3A gives 0x0E3A. 00010E3A
// must be refused, since cutting it to 16 bits would also give 0x0E3A, another vendor's number.
TEST(HidUsbIdentityTest, ReadsHidIdProperty) {
    const IdentityCase cases[] = {
        {"0003:00000E3A:0000B370", HidUsbIdentity{0x0E3A, 0xB370}},
        {"0003:00000e3a:0000b370", HidUsbIdentity{0x0E3A, 0xB370}},
        {"0005:0000046D:0000B01A", HidUsbIdentity{0x046D, 0xB01A}},
        {"", std::nullopt},
        {"0003", std::nullopt},
        {"0003:00000E3A", std::nullopt},
        {"0003:00000E3A:", std::nullopt},
        {"0003:00010E3A:0000B370", std::nullopt},  // wider than a USB vendor id
        {"0003:0000XE3A:0000B370", std::nullopt},
        {"0003:+0000E3A:0000B370", std::nullopt},
        {"0003:00000E3A:0000B370:1", std::nullopt},
        {"0003:000000000E3A:0000B370", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseHidIdProperty(c.text), c.identity) << c.text;
    }
}

// The name needs its dot and an instance number after it: 0003:0E3A:B370.0004 is taken, the same
// name ending in B370 or in a bare dot is not.
TEST(HidUsbIdentityTest, ReadsTheHidDeviceNameInASysfsPath) {
    const IdentityCase cases[] = {
        {"/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/0003:0E3A:B370.0004/hidraw/hidraw2",
         HidUsbIdentity{0x0E3A, 0xB370}},
        {"/sys/devices/virtual/misc/uhid/0003:046D:C077.000A/hidraw/hidraw7",
         HidUsbIdentity{0x046D, 0xC077}},
        // A PCI address looks alike but is no hid device.
        {"/sys/devices/pci0000:00/0000:00:14.0/hidraw/hidraw0", std::nullopt},
        {"/sys/devices/virtual/hidraw/hidraw0", std::nullopt},
        {"/sys/devices/x/0003:0E3A:B370/hidraw/hidraw0", std::nullopt},
        {"/sys/devices/x/0003:0E3A:B370./hidraw/hidraw0", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseHidDeviceSyspath(c.text), c.identity) << c.text;
    }
}

}  // namespace
}  // namespace tarvik
