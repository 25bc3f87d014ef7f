#pragma once

#include <cstdint>
#include <string>

// Names of the codes USB descriptors carry: from the USB ID database (inspect/usb_ids.h) where it
// has them, from the USB standards' own tables where it has none. Each returns an empty string
// for a code it does not know, so that the caller shows the number alone rather than a guess.
namespace tarvik::inspect {

std::string DescriptorTypeName(std::uint8_t type);

// Device and interface class codes.
std::string ClassName(std::uint8_t classCode);

// Subclass and protocol of a HID interface (class 3).
std::string HidSubclassName(std::uint8_t subclass);
std::string HidProtocolName(std::uint8_t subclass, std::uint8_t protocol);

// bCountryCode of a HID descriptor.
std::string HidCountryName(std::uint8_t code);

// The language IDs string descriptor 0 lists.
std::string LanguageName(std::uint16_t langId);

std::string VendorName(std::uint16_t vendor);
std::string ProductName(std::uint16_t vendor, std::uint16_t product);

// HID usage pages (the vendor-defined range 0xFF00 to 0xFFFF by that name), and the usage `id`
// on `page`.
std::string UsagePageName(std::uint16_t page);
std::string UsageName(std::uint16_t page, std::uint16_t id);

// bDevCapabilityType of a device capability descriptor in a BOS.
std::string DeviceCapabilityName(std::uint8_t type);

}  // namespace tarvik::inspect
