/*
 * Turns two textual forms of a HID device's identity into a 16-bit vendor and product pair. Both
 * public parsers cut the text at its separators, pass each piece through one strict hexadecimal
 * reader and the two IDs through one range check. Text that does not fit yields nothing, not a
 * partial identity.
 */
#include "platform/linux/hid_usb_identity.h"

#include <charconv>

namespace tarvik {
namespace {

// A whole field of 1 to 8 hexadecimal digits.
std::optional<std::uint32_t> ParseHexField(std::string_view field) {
    // Eight digits are the most that fit 32 bits, so the conversion cannot overflow.
    if (field.empty() || field.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value, 16);
    // from_chars stops at the first non-digit without an error: "0E3G" would pass as 0x0E3 if the
    // end were not compared.
    if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
    return value;
}

std::optional<HidUsbIdentity> IdentityOf(std::uint32_t vendor, std::uint32_t product) {
    // An eight-digit field can exceed 16 bits: 00010E3A is refused here, not cut down to 0E3A.
    if (vendor > 0xFFFF || product > 0xFFFF) return std::nullopt;
    return HidUsbIdentity{static_cast<std::uint16_t>(vendor), static_cast<std::uint16_t>(product)};
}

// "BBBB:VVVV:PPPP.NNNN", the name the kernel gives a "hid" device.
std::optional<HidUsbIdentity> ParseHidDeviceName(std::string_view name) {
    // The size is tested first to keep the fixed indexes in range; 16 leaves at least one instance
    // digit behind the dot at index 14.
    if (name.size() < 16 || name[4] != ':' || name[9] != ':' || name[14] != '.') {
        return std::nullopt;
    }
    const auto bus = ParseHexField(name.substr(0, 4));
    const auto vendor = ParseHexField(name.substr(5, 4));
    const auto product = ParseHexField(name.substr(10, 4));
    const auto instance = ParseHexField(name.substr(15));
    if (!bus || !vendor || !product || !instance) return std::nullopt;
    return IdentityOf(*vendor, *product);
}

}  // namespace

std::optional<HidUsbIdentity> ParseHidIdProperty(std::string_view hidId) {
    const auto first = hidId.find(':');
    if (first == std::string_view::npos) return std::nullopt;
    const auto second = hidId.find(':', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const auto bus = ParseHexField(hidId.substr(0, first));
    const auto vendor = ParseHexField(hidId.substr(first + 1, second - first - 1));
    // A third colon would end up in this piece and fail as a digit.
    const auto product = ParseHexField(hidId.substr(second + 1));
    if (!bus || !vendor || !product) return std::nullopt;
    return IdentityOf(*vendor, *product);
}

std::optional<HidUsbIdentity> ParseHidDeviceSyspath(std::string_view syspath) {
    // The nearest ancestor named like a "hid" device.
    while (!syspath.empty()) {
        const auto slash = syspath.rfind('/');
        const std::string_view component =
            slash == std::string_view::npos ? syspath : syspath.substr(slash + 1);
        if (auto identity = ParseHidDeviceName(component)) return identity;
        if (slash == std::string_view::npos) break;
        syspath = syspath.substr(0, slash);
    }
    return std::nullopt;
}

}  // namespace tarvik
