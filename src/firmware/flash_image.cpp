#include "firmware/flash_image.h"

#include <algorithm>
#include <cstring>

#include "firmware/flash_layout.h"
#include "link/adapter_link.h"

namespace tarvik {
namespace {

void WriteConfigBlock(std::uint8_t* block) {
    block[0] = kConfigStartMarker;
    std::copy(std::begin(kDiagnoseFirmwareVersion), std::end(kDiagnoseFirmwareVersion),
              block + kConfigVersionOffset);
    for (std::size_t i = 0; i < 4; ++i) {
        block[kConfigStartAddressOffset + i] =
            static_cast<std::uint8_t>(kFirmwareRegionStart >> (8 * i));
    }
    block[kConfigEndMarkerOffset] = kConfigEndMarker;
}

std::uint32_t ReadStartAddress(const std::uint8_t* block) {
    std::uint32_t address = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        address |= static_cast<std::uint32_t>(block[kConfigStartAddressOffset + i]) << (8 * i);
    }
    return address;
}

}  // namespace

bool FirmwareLengthAccepted(std::uint32_t length) {
    // Unsigned wrap-around makes 0 fail the same comparison as an over-long firmware.
    return !(length - 1u > kMaxFirmwareLength - 1u);
}

bool PrepareFlashImage(std::span<const std::uint8_t> firmware) {
    if (firmware.size() > kMaxFirmwareLength ||
        !FirmwareLengthAccepted(static_cast<std::uint32_t>(firmware.size()))) {
        return false;
    }

    // The fill comes first so that nothing of an earlier image survives.
    std::memset(FlashImage, kErasedFlashByte, kFlashImageSize);
    std::uint8_t* block = FlashImage + kConfigBlockImageOffset;
    WriteConfigBlock(block);
    std::memcpy(FlashImage, firmware.data(), firmware.size());

    // The job writes from the address the block announces, so image and job cannot disagree.
    const std::uint32_t start = ReadStartAddress(block);
    UpgradeJob.writeStart = start;
    UpgradeJob.writeLength = kFirmwareRegionEnd - start;
    std::fill(std::begin(UpgradeJob.eraseParams), std::end(UpgradeJob.eraseParams), 0);
    std::copy(std::begin(kFirmwareEraseParams), std::end(kFirmwareEraseParams),
              UpgradeJob.eraseParams);
    UpgradeJob.eraseParamCount = std::size(kFirmwareEraseParams);
    return true;
}

}  // namespace tarvik
