#include "inspect/usb_names.h"

#include "inspect/usb_ids.h"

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

// USB 2.0 table 9-5, the later standards' additions and the HID class's own. The USB ID
// database has no descriptor types (but the HID class's three) and no device capability types,
// so these two short tables stay here.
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

std::string ClassName(std::uint8_t classCode) { return Database().deviceClass(classCode); }

std::string HidSubclassName(std::uint8_t subclass) { return Database().subclass(0x03, subclass); }

std::string HidProtocolName(std::uint8_t subclass, std::uint8_t protocol) {
    return Database().protocol(0x03, subclass, protocol);
}

std::string HidCountryName(std::uint8_t code) { return Database().country(code); }

std::string LanguageName(std::uint16_t langId) { return Database().language(langId); }

std::string VendorName(std::uint16_t vendor) { return Database().vendor(vendor); }

std::string ProductName(std::uint16_t vendor, std::uint16_t product) {
    return Database().product(vendor, product);
}

std::string UsagePageName(std::uint16_t page) {
    if (page >= 0xFF00) return "Vendor-defined";
    return Database().usagePage(page);
}

std::string UsageName(std::uint16_t page, std::uint16_t id) {
    std::string name = Database().usage(page, id);
    if (!name.empty()) return name;
    // The Button and Ordinal pages name their usages by rule ("Button n", "Instance n"); the
    // database lists the first few only.
    if (page == 0x09 && id != 0) return "Button " + std::to_string(id);
    if (page == 0x0A && id != 0) return "Instance " + std::to_string(id);
    return {};
}

std::string DeviceCapabilityName(std::uint8_t type) {
    return Lookup(kCapabilities, type);
}

}  // namespace tarvik::inspect
