#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "link/adapter_link.h"

// The texts of the firmware upgrade's message boxes.
namespace tarvik {

inline constexpr std::string_view kUpgradeTitle = "Upgrade Firmware";
inline constexpr std::string_view kNoFirmwareText = "\nOpen Firmware File Fail!";
inline constexpr std::string_view kFirmwareLengthErrorText = "\nFirmware File Len Error!";
inline constexpr std::string_view kUpgradeSucceededText = "\nUpgrade successfully!";

// The notice shown before the question when the adapter runs other firmware.
inline constexpr std::string_view kOutdatedNoticeTitle = "Error";
inline constexpr std::string_view kOutdatedNoticeText =
    "Need to upgrade firmware to use this Tools!";

// "Upgrade firmware, from version a.b.c to 1.1.0. \nAre you sure to continue this procedure?"
// with a.b.c the version bytes (1 to 3, unsigned) of the adapter's FirmwareConfigBlock copy,
// which the caller takes with CopyFirmwareConfigBlock().
std::string UpgradeQuestion(const std::uint8_t (&adapterConfigBlock)[kFirmwareConfigBlockSize]);

}  // namespace tarvik
