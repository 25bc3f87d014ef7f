#pragma once

#include <cstdint>
#include <span>

#include "inspect/inspection.h"

// The checks the host's USB and HID parsers make on what a device sends (the Linux kernel's
// configuration and HID parsers, usbutils, the USB-IF's chapter 9 and HID tests), applied to the
// decoded descriptors. What the scan itself met (lengths and counts that do not add up, report
// descriptors at fault) is found while decoding; these are the rest.
namespace tarvik::inspect {

// Adds the findings to `inspection`, then orders all of them by offset.
void CheckInspection(std::span<const std::uint8_t> file, Inspection* inspection);

}  // namespace tarvik::inspect
