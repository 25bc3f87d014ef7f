#pragma once

#include <cstddef>
#include <cstdint>

#include "link/adapter_link.h"
#include "link/link_protocol.h"

// Where the diagnose firmware lives in the adapter's flash and how FlashImage maps onto it.
// Image offset = adapter flash address - kFirmwareRegionStart.
namespace tarvik {

// The firmware region: from 0x0800C000 up to, not including, 0x08020000.
inline constexpr std::uint32_t kFirmwareRegionStart = 0x0800C000;
inline constexpr std::uint32_t kFirmwareRegionEnd = 0x08020000;
inline constexpr std::uint32_t kFirmwareRegionSize = kFirmwareRegionEnd - kFirmwareRegionStart;

// The FirmwareConfigBlock takes the region's last 64 bytes.
inline constexpr std::size_t kConfigBlockImageOffset =
    kFirmwareRegionSize - kFirmwareConfigBlockSize;

// The longest firmware accepted: it leaves one 0xFF byte before the block.
inline constexpr std::uint32_t kMaxFirmwareLength = kConfigBlockImageOffset - 1;

// The FirmwareConfigBlock's fields.
inline constexpr std::uint8_t kConfigStartMarker = 0x55;
inline constexpr std::uint8_t kConfigEndMarker = 0xAA;
inline constexpr std::size_t kConfigVersionOffset = 1;       // major, minor, patch
inline constexpr std::size_t kConfigStartAddressOffset = 4;  // 32 bits, little-endian
inline constexpr std::size_t kConfigEndMarkerOffset = kFirmwareConfigBlockSize - 1;

// The diagnose firmware's version, as written into the block and expected back from the adapter:
// the protocol's (link_protocol.h).
inline constexpr const auto& kDiagnoseFirmwareVersion = protocol::kDiagnoseVersion;

// The erase command's parameters for the firmware region.
inline constexpr std::uint8_t kFirmwareEraseParams[] = {3, 4};

inline constexpr std::uint8_t kErasedFlashByte = 0xFF;

static_assert(kFirmwareRegionSize == 0x14000);
static_assert(kConfigBlockImageOffset == 0x13FC0);
static_assert(kMaxFirmwareLength == 81855);
static_assert(kFirmwareRegionSize <= kFlashImageSize);

}  // namespace tarvik
