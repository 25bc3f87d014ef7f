#include "inspect/usb_names.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace tarvik::inspect {
namespace {

template <typename Key, std::size_t N>
std::string Lookup(const std::pair<Key, const char*> (&table)[N], Key key) {
    const auto it = std::find_if(std::begin(table), std::end(table),
                                 [key](const auto& entry) { return entry.first == key; });
    return it == std::end(table) ? std::string() : std::string(it->second);
}

// USB 2.0 table 9-5, the later standards' additions and the HID class's own.
constexpr std::pair<std::uint8_t, const char*> kDescriptorTypes[] = {
    {0x01, "DEVICE"},
    {0x02, "CONFIGURATION"},
    {0x03, "STRING"},
    {0x04, "INTERFACE"},
    {0x05, "ENDPOINT"},
    {0x06, "DEVICE_QUALIFIER"},
    {0x07, "OTHER_SPEED_CONFIGURATION"},
    {0x08, "INTERFACE_POWER"},
    {0x09, "OTG"},
    {0x0A, "DEBUG"},
    {0x0B, "INTERFACE_ASSOCIATION"},
    {0x0F, "BOS"},
    {0x10, "DEVICE_CAPABILITY"},
    {0x21, "HID"},
    {0x22, "REPORT"},
    {0x23, "PHYSICAL"},
    {0x24, "CS_INTERFACE"},
    {0x25, "CS_ENDPOINT"},
    {0x30, "SUPERSPEED_USB_ENDPOINT_COMPANION"},
    {0x31, "SUPERSPEEDPLUS_ISOCHRONOUS_ENDPOINT_COMPANION"},
};

constexpr std::pair<std::uint8_t, const char*> kClasses[] = {
    {0x00, "defined by each interface"},
    {0x01, "Audio"},
    {0x02, "Communications and CDC Control"},
    {0x03, "HID"},
    {0x05, "Physical"},
    {0x06, "Image"},
    {0x07, "Printer"},
    {0x08, "Mass Storage"},
    {0x09, "Hub"},
    {0x0A, "CDC-Data"},
    {0x0B, "Smart Card"},
    {0x0D, "Content Security"},
    {0x0E, "Video"},
    {0x0F, "Personal Healthcare"},
    {0x10, "Audio/Video Devices"},
    {0x11, "Billboard Device"},
    {0x12, "USB Type-C Bridge"},
    {0xDC, "Diagnostic Device"},
    {0xE0, "Wireless Controller"},
    {0xEF, "Miscellaneous"},
    {0xFE, "Application Specific"},
    {0xFF, "Vendor Specific"},
};

// HID 1.11, section 6.2.1.
constexpr const char* kCountries[] = {
    "not localized",
    "Arabic",
    "Belgian",
    "Canadian-Bilingual",
    "Canadian-French",
    "Czech Republic",
    "Danish",
    "Finnish",
    "French",
    "German",
    "Greek",
    "Hebrew",
    "Hungary",
    "International (ISO)",
    "Italian",
    "Japan (Katakana)",
    "Korean",
    "Latin American",
    "Netherlands/Dutch",
    "Norwegian",
    "Persian (Farsi)",
    "Poland",
    "Portuguese",
    "Russia",
    "Slovakia",
    "Spanish",
    "Swedish",
    "Swiss/French",
    "Swiss/German",
    "Switzerland",
    "Taiwan",
    "Turkish-Q",
    "UK",
    "US",
    "Yugoslavia",
    "Turkish-F",
};

// The language IDs USB devices commonly list.
constexpr std::pair<std::uint16_t, const char*> kLanguages[] = {
    {0x0404, "Chinese (Taiwan)"},
    {0x0405, "Czech"},
    {0x0406, "Danish"},
    {0x0407, "German (Standard)"},
    {0x0408, "Greek"},
    {0x0409, "English (United States)"},
    {0x040A, "Spanish (Traditional Sort)"},
    {0x040B, "Finnish"},
    {0x040C, "French (Standard)"},
    {0x040E, "Hungarian"},
    {0x0410, "Italian (Standard)"},
    {0x0411, "Japanese"},
    {0x0412, "Korean"},
    {0x0413, "Dutch (Netherlands)"},
    {0x0414, "Norwegian (Bokmal)"},
    {0x0415, "Polish"},
    {0x0416, "Portuguese (Brazil)"},
    {0x0419, "Russian"},
    {0x041D, "Swedish"},
    {0x041F, "Turkish"},
    {0x0804, "Chinese (PRC)"},
    {0x0809, "English (United Kingdom)"},
    {0x0816, "Portuguese (Standard)"},
    {0x0C0A, "Spanish (Modern Sort)"},
};

constexpr std::pair<std::uint8_t, const char*> kCapabilities[] = {
    {0x01, "Wireless USB"},
    {0x02, "USB 2.0 Extension"},
    {0x03, "SuperSpeed USB"},
    {0x04, "Container ID"},
    {0x05, "Platform"},
    {0x06, "Power Delivery"},
    {0x07, "Battery Info"},
    {0x08, "PD Consumer Port"},
    {0x09, "PD Provider Port"},
    {0x0A, "SuperSpeed Plus"},
    {0x0B, "Precision Time Measurement"},
    {0x0C, "Wireless USB Ext"},
    {0x0D, "Billboard"},
};

}  // namespace

std::string DescriptorTypeName(std::uint8_t type) {
    return Lookup(kDescriptorTypes, type);
}

std::string ClassName(std::uint8_t classCode) {
    return Lookup(kClasses, classCode);
}

std::string HidSubclassName(std::uint8_t subclass) {
    switch (subclass) {
        case 0:
            return "no subclass";
        case 1:
            return "boot interface";
        default:
            return {};
    }
}

std::string HidProtocolName(std::uint8_t subclass, std::uint8_t protocol) {
    if (protocol == 0) return "none";
    // The keyboard and mouse protocols are defined for boot interfaces only.
    if (subclass != 1) return {};
    switch (protocol) {
        case 1:
            return "keyboard";
        case 2:
            return "mouse";
        default:
            return {};
    }
}

std::string HidCountryName(std::uint8_t code) {
    return code < std::size(kCountries) ? std::string(kCountries[code]) : std::string();
}

std::string LanguageName(std::uint16_t langId) {
    return Lookup(kLanguages, langId);
}

std::string DeviceCapabilityName(std::uint8_t type) {
    return Lookup(kCapabilities, type);
}

}  // namespace tarvik::inspect
