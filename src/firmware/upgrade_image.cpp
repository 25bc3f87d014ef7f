/*
 * Loads the firmware, checks its length and only then passes it to PrepareFlashImage, so either
 * failure returns before the flash image is prepared; a second function turns the result into
 * message text.
 */
#include "firmware/upgrade_image.h"

#include <cstdint>

#include "firmware/diagnose_firmware.h"
#include "firmware/flash_image.h"
#include "firmware/upgrade_texts.h"

namespace tarvik {

UpgradeImageResult PrepareUpgradeImage() {
    std::uint32_t length = 0;
    const auto firmware = LoadDiagnoseFirmware(&length);
    if (!firmware) return UpgradeImageResult::kNoFirmware;
    if (!FirmwareLengthAccepted(length)) return UpgradeImageResult::kLengthRefused;
    PrepareFlashImage({firmware.get(), length});
    return UpgradeImageResult::kReady;
}

std::string_view UpgradeImageFailureText(UpgradeImageResult result) {
    switch (result) {
        case UpgradeImageResult::kReady: return {};
        case UpgradeImageResult::kNoFirmware: return kNoFirmwareText;
        case UpgradeImageResult::kLengthRefused: return kFirmwareLengthErrorText;
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    return {};
}

}  // namespace tarvik
