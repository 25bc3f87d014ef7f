#pragma once

#include <string_view>

// The part of an upgrade between the user's consent and the write job: the firmware out of the
// skin archive, its length checked, FlashImage and UpgradeJob prepared.
namespace tarvik {

enum class UpgradeImageResult {
    kReady,          // FlashImage and UpgradeJob hold the job; it may be posted
    kNoFirmware,     // no firmware could be taken out; nothing was touched
    kLengthRefused,  // the firmware does not fit before the FirmwareConfigBlock; nothing touched
};

// Main thread only. The firmware buffer is released before it returns, on every path:
// FlashImage holds its own copy.
UpgradeImageResult PrepareUpgradeImage();

// The text of the "Upgrade Firmware" box for a failure; empty for kReady.
std::string_view UpgradeImageFailureText(UpgradeImageResult result);

}  // namespace tarvik
