/*
 * Builds and takes apart the text names of HID interfaces. MakeHidInterfacePath() joins the
 * prefix, the identity and the node path in hexadecimal. Of the two readers,
 * HidNodeFromInterfacePath() uses the prefix and what follows the last '#',
 * HidIdentityFromInterfacePath() the prefix and the identity after it, so success in one does not
 * prove the other part well formed.
 */
#include "platform/hid_interface_path.h"

#include <cstdio>

namespace tarvik {
namespace {

constexpr std::string_view kPrefix = "HID#";

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string MakeHidInterfacePath(std::string_view nodePath, std::uint16_t vendor,
                                 std::uint16_t product) {
    char identity[32];
    std::snprintf(identity, sizeof identity, "VID_%04X&PID_%04X#", vendor, product);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string path(kPrefix);
    path += identity;
    // Taken as unsigned, so that a byte of 0x80 or more still gives table indexes from 0 to 15.
    // '/' is 0x2F and becomes "2F".
    for (unsigned char c : nodePath) {
        path += kDigits[c >> 4];
        path += kDigits[c & 0x0F];
    }
    return path;
}

std::optional<std::string> HidNodeFromInterfacePath(std::string_view interfacePath) {
    if (interfacePath.size() < kPrefix.size() ||
        UpperCaseAscii(interfacePath.substr(0, kPrefix.size())) != kPrefix) {
        return std::nullopt;
    }
    // Hexadecimal digits contain no '#', so the last one marks where the node begins. In "HID#2F"
    // that is the prefix's own, at index 3, and the text is refused.
    const auto hash = interfacePath.rfind('#');
    if (hash == std::string_view::npos || hash < kPrefix.size()) return std::nullopt;
    const std::string_view hex = interfacePath.substr(hash + 1);
    if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
    std::string node;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexValue(hex[i]);
        const int low = hexValue(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        const char c = static_cast<char>(high * 16 + low);
        // A zero byte would cut the name short wherever it is used as a C string.
        if (c == '\0') return std::nullopt;
        node += c;
    }
    return node;
}

std::optional<HidInterfaceIdentity> HidIdentityFromInterfacePath(std::string_view interfacePath) {
    // "HID#VID_vvvv&PID_pppp#..."
    constexpr std::string_view kVendor = "VID_";
    constexpr std::string_view kProduct = "&PID_";
    const std::string upper = UpperCaseAscii(interfacePath);
    const std::string_view text(upper);
    if (!text.starts_with(kPrefix)) return std::nullopt;
    std::string_view rest = text.substr(kPrefix.size());
    // Reads one label with its four digits and drops them from `rest`, so the calls must follow
    // the order of the text. A failed call leaves `rest` as it was.
    const auto field = [&rest](std::string_view label) -> std::optional<std::uint16_t> {
        if (!rest.starts_with(label) || rest.size() < label.size() + 4) return std::nullopt;
        std::uint16_t value = 0;
        for (char c : rest.substr(label.size(), 4)) {
            const int digit = hexValue(c);
            if (digit < 0) return std::nullopt;
            // Four digits exactly fill 16 bits: B370 grows through 0xB, 0xB3 and 0xB37 to 0xB370.
            value = static_cast<std::uint16_t>(value * 16 + digit);
        }
        rest.remove_prefix(label.size() + 4);
        return value;
    };
    const auto vendor = field(kVendor);
    if (!vendor) return std::nullopt;
    const auto product = field(kProduct);
    // Requiring '#' here refuses a product with a fifth digit, as in "PID_B3701#".
    if (!product || !rest.starts_with('#')) return std::nullopt;
    return HidInterfaceIdentity{*vendor, *product};
}

std::string UpperCaseAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        // Bytes outside a to z pass unchanged, whatever the locale.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

}  // namespace tarvik
