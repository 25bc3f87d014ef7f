#include <gtest/gtest.h>

#include <string>

#include "inspect/usb_ids.h"
#include "inspect/usb_names.h"

namespace tarvik::inspect {
namespace {

// The layout of the database's sections, as its header describes them.
constexpr const char* kSample =
    "# comment\n"
    "045e  Microsoft Corp.\n"
    "\t028e  Xbox360 Controller\n"
    "\t\t00  an interface line under a product, not read\n"
    "046d  Logitech, Inc.\n"
    "\tc52b  Unifying Receiver\n"
    "C 03  Human Interface Device\n"
    "\t01  Boot Interface Subclass\n"
    "\t\t02  Mouse\n"
    "AT 0101  USB Streaming\n"
    "HID 21  HID\n"
    "R 80  Input\n"
    "HUT 01  Generic Desktop Controls\n"
    "\t030  Direction-X\n"
    "L 0009  English\n"
    "\t01  US\n"
    "HCC 33  US\n"
    "HCC 09  German\n";

TEST(UsbIds, ReadsEachSection) {
    const UsbIds ids(kSample);
    struct Case {
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {ids.vendor(0x045E), "Microsoft Corp."},
        {ids.product(0x045E, 0x028E), "Xbox360 Controller"},
        {ids.product(0x046D, 0xC52B), "Unifying Receiver"},
        {ids.product(0x045E, 0xC52B), ""},
        {ids.vendor(0x1234), ""},
        {ids.deviceClass(0x03), "Human Interface Device"},
        {ids.subclass(0x03, 0x01), "Boot Interface Subclass"},
        {ids.protocol(0x03, 0x01, 0x02), "Mouse"},
        {ids.usagePage(0x01), "Generic Desktop Controls"},
        {ids.usage(0x01, 0x30), "Direction-X"},
        {ids.language(0x0409), "English (US)"},
        {ids.language(0x0809), ""},  // a dialect the database does not list
        {ids.country(33), "US"},      // country codes are decimal
        {ids.country(9), "German"},
        // The sections not read leave no names behind under other codes.
        {ids.vendor(0x0101), ""},
        {ids.vendor(0x0021), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.name, c.expected);
}

TEST(UsbIds, TheSystemDatabaseNamesWhatLsusbNames) {
    // The package usb.ids is a runtime dependency: its copy (or the program's own on Windows)
    // is there.
    ASSERT_GT(Database().size(), 10000u);
    EXPECT_EQ(VendorName(0x045E), "Microsoft Corp.");
    EXPECT_EQ(ClassName(0xFF), "Vendor Specific Class");
    EXPECT_EQ(UsagePageName(0x0D), "Digitizer");
    EXPECT_EQ(UsageName(0x09, 200), "Button 200");
    EXPECT_EQ(UsagePageName(0xFF00), "Vendor-defined");
}

}  // namespace
}  // namespace tarvik::inspect
