#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Names of HID interfaces as the system's logic sees them.
//
// The logic recognises the adapter by "VID_0E3A&PID_B370" in the upper-cased interface path and
// later opens the path it stored, upper-cased. So the Linux layer names each hidraw node with a
// path that carries the USB identity and still leads back to the node in any letter case:
//
//     HID#VID_0E3A&PID_B370#2F6465762F68696472617733
//
// the identity, then the node path ("/dev/hidraw3") as hexadecimal digits, which survive
// upper-casing unchanged in meaning.
namespace tarvik {

std::string MakeHidInterfacePath(std::string_view nodePath, std::uint16_t vendor,
                                 std::uint16_t product);

// The node path an interface path names, whatever the letter case of the interface path; nothing
// when the text is not such a path.
std::optional<std::string> HidNodeFromInterfacePath(std::string_view interfacePath);

// The USB identity an interface path carries ("VID_vvvv&PID_pppp", in any letter case); nothing
// when it carries none.
struct HidInterfaceIdentity {
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    friend bool operator==(const HidInterfaceIdentity&, const HidInterfaceIdentity&) = default;
};
std::optional<HidInterfaceIdentity> HidIdentityFromInterfacePath(std::string_view interfacePath);

// The text upper-cased in ASCII, as the logic compares and stores paths.
std::string UpperCaseAscii(std::string_view text);

}  // namespace tarvik
