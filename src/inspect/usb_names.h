#pragma once

#include <cstdint>
#include <string>

// Names of the codes USB descriptors carry, as the USB standards and the USB-IF's class code
// list give them. Each returns an empty string for a code it does not know, so that the caller
// shows the number alone rather than a guess.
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

// bDevCapabilityType of a device capability descriptor in a BOS.
std::string DeviceCapabilityName(std::uint8_t type);

}  // namespace tarvik::inspect
