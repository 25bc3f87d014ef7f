#pragma once

#include <cstdint>

#include "platform/message.h"

namespace tarvik {

// Results of RunFirmwareUpgrade. Callers compare against these exact values.
inline constexpr std::int32_t kUpgradeDone = 0;
// Declined, no firmware, or its length refused: the adapter was not touched.
inline constexpr std::int32_t kUpgradeNotDone = -1;
// The job was handed to the link worker and did not end in success.
inline constexpr std::int32_t kUpgradeFailed = -2;

// Installs the diagnose firmware on the adapter, on the main window's behalf: asks the user
// (showing the version of the adapter's last read FirmwareConfigBlock), prepares FlashImage and
// UpgradeJob, hands the job to the link worker and follows it in the progress dialog until it
// ends. Every box is owned by `mainWindow`. On failure it posts WM_LINK_ERROR to `mainWindow`,
// whose handler shows the link's error line.
//
// Main thread only; blocks in modal runs that keep dispatching the thread's messages.
std::int32_t RunFirmwareUpgrade(WindowHandle mainWindow);

}  // namespace tarvik
