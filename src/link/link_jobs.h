#pragma once

#include "platform/message.h"

// The link worker's jobs. Each opens the report channel, runs commands, closes the channel
// and tells the outcome to `window` by posted messages (link_messages.h). Run on the worker thread.
namespace tarvik {

// Asks the adapter's working mode and then, in diagnose mode, reads DeviceInfoBlock and the
// enumeration data (WM_REPORT_READY); otherwise reads FirmwareConfigBlock and tells whether the
// diagnose firmware must be restored (WM_FIRMWARE_RECOVER) or installed (WM_FIRMWARE_OUTDATED), or
// is installed but not in diagnose mode (WM_DIAGNOSE_ERROR 0).
void RunDiagnose(WindowHandle window);

// Erases the firmware region and writes FlashImage as UpgradeJob describes. Success is the
// WM_UPGRADE_PROGRESS with 100 that the write posts; failure is WM_LINK_ERROR.
void RunUpgradeJob(WindowHandle window);

// Asks the working mode, reads FirmwareConfigBlock and, in diagnose mode, the enumeration data
// size, and tells them with WM_ADAPTER_STATUS; nothing else is read and nothing is written. A
// failure is WM_LINK_ERROR, with the diagnose run's error lines.
void RunStatusQuery(WindowHandle window);

}  // namespace tarvik
