/*
 * A node path and a vendor and product ID are packed into one interface path, then read back from
 * it as built, in upper case and in lower case. Text of any other shape must give no value instead
 * of a partial one.
 */
#include "platform/hid_interface_path.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

TEST(HidInterfacePathTest, CarriesTheIdentityAndLeadsBackToTheNodeInAnyCase) {
    // The capital D shows that the node's own case survives when the whole path changes case.
    const std::string node = "/tmp/some-Dir/hidraw7";
    const std::string path = MakeHidInterfacePath(node, 0x0E3A, 0xB370);
    EXPECT_NE(UpperCaseAscii(path).find("VID_0E3A&PID_B370"), std::string::npos);
    EXPECT_EQ(HidNodeFromInterfacePath(path), node);
    EXPECT_EQ(HidNodeFromInterfacePath(UpperCaseAscii(path)), node);

    std::string lower = path;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(HidNodeFromInterfacePath(lower), node);

    const HidInterfaceIdentity tarvik{0x0E3A, 0xB370};
    EXPECT_EQ(HidIdentityFromInterfacePath(path), tarvik);
    EXPECT_EQ(HidIdentityFromInterfacePath(lower), tarvik);
    EXPECT_EQ(HidIdentityFromInterfacePath(MakeHidInterfacePath(node, 0x046D, 0xC31C)),
              (HidInterfaceIdentity{0x046D, 0xC31C}));
}

TEST(HidInterfacePathTest, NoIdentityFromTextWithoutOne) {
    // Among these are product IDs of three and five digits, one with the non-hex digit G, and a
    // USB prefix.
    for (const char* text :
         {"", "/dev/hidraw0", "HID#VID_0E3A#2F", "HID#VID_0E3A&PID_B37#2F",
          "HID#VID_0E3A&PID_B37G#2F", "HID#VID_0E3A&PID_B3700#2F", "USB#VID_0E3A&PID_B370#2F"}) {
        EXPECT_FALSE(HidIdentityFromInterfacePath(text).has_value()) << text;
    }
}

TEST(HidInterfacePathTest, RefusesTextThatIsNoInterfacePath) {
    // The last four end in no digits, an odd count (2F6), a non-hex digit (2G) and a zero byte
    // (00).
    for (const char* text : {"", "/dev/hidraw0", "HID#VID_0E3A&PID_B370#", "HID#VID_0E3A&PID_B370#2F6",
                             "HID#VID_0E3A&PID_B370#2G", "HID#VID_0E3A&PID_B370#0041"}) {
        EXPECT_FALSE(HidNodeFromInterfacePath(text).has_value()) << text;
    }
}

}  // namespace
}  // namespace tarvik
