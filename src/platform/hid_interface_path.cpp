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
        if (c == '\0') return std::nullopt;
        node += c;
    }
    return node;
}

std::string UpperCaseAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

}  // namespace tarvik
