#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "inspect/inspection.h"

// The enumeration data of a report in the formats of the tools the adapter maker's support
// already uses: a usbmon capture for Wireshark and tshark, a device description for umockdev
// (which lsusb then lists), and hid-tools' recording of each HID interface.
namespace tarvik::inspect {

enum class ExportFormat { Pcapng, Umockdev, HidRecorder };

// "pcapng", "umockdev", "hid-recorder"; nothing for another name.
std::optional<ExportFormat> ExportFormatNamed(std::string_view name);

// The file's content. Empty with `*why` set when the report holds nothing the format can carry
// (no device descriptor for umockdev, no report descriptor for hid-recorder).
std::string Export(ExportFormat format, const Inspection& inspection,
                   std::span<const std::uint8_t> file, std::string* why);

}  // namespace tarvik::inspect
