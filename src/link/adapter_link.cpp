/*
 * Holds the link's shared storage and the accessors that copy parts of it in or out under
 * AdapterLink.lock. The mutex is not recursive, so a caller must not already hold it. RunStatus,
 * FlashImage and UpgradeJob have no accessor here and are used directly.
 */
#include "link/adapter_link.h"

#include <cstring>

#include "link/support_log.h"

namespace tarvik {

AdapterLinkRecord AdapterLink;

std::uint8_t DeviceInfoBlock[kDeviceInfoBlockSize];
std::uint8_t FirmwareConfigBlock[kFirmwareConfigBlockSize];
std::uint8_t RunStatus[kRunStatusSize];
std::uint8_t FlashImage[kFlashImageSize];
UpgradeJobRecord UpgradeJob;

void SetAdapterDevicePath(const std::string& path) {
    std::lock_guard guard(AdapterLink.lock);
    AdapterLink.devicePath = path;
}

std::string CopyAdapterDevicePath() {
    std::lock_guard guard(AdapterLink.lock);
    // The returned copy is made before the guard lets go, so a later store cannot change it.
    return AdapterLink.devicePath;
}

void SetLinkErrorText(const std::string& text) {
    // Every failed command writes its line here once: the support log's failure line.
    LogSupportEvent("failed: %s", text.c_str());
    // Taken only after the log call, so the other thread is not held up while the line is logged.
    std::lock_guard guard(AdapterLink.lock);
    AdapterLink.lastErrorText = text;
}

std::string GetLinkErrorText() {
    std::lock_guard guard(AdapterLink.lock);
    return AdapterLink.lastErrorText;
}

// The array reference fixes the size at compile time, so the copy cannot overrun either block.
void StoreDeviceInfoBlock(const std::uint8_t (&block)[kDeviceInfoBlockSize]) {
    std::lock_guard guard(AdapterLink.lock);
    std::memcpy(DeviceInfoBlock, block, kDeviceInfoBlockSize);
}

void CopyDeviceInfoBlock(std::uint8_t (&out)[kDeviceInfoBlockSize]) {
    std::lock_guard guard(AdapterLink.lock);
    std::memcpy(out, DeviceInfoBlock, kDeviceInfoBlockSize);
}

void StoreFirmwareConfigBlock(const std::uint8_t (&block)[kFirmwareConfigBlockSize]) {
    std::lock_guard guard(AdapterLink.lock);
    std::memcpy(FirmwareConfigBlock, block, kFirmwareConfigBlockSize);
}

void CopyFirmwareConfigBlock(std::uint8_t (&out)[kFirmwareConfigBlockSize]) {
    std::lock_guard guard(AdapterLink.lock);
    std::memcpy(out, FirmwareConfigBlock, kFirmwareConfigBlockSize);
}

// Clears both blocks under one hold of the lock; the device path and last-error text stay.
int InitLinkBuffers() {
    std::lock_guard guard(AdapterLink.lock);
    std::memset(DeviceInfoBlock, 0, sizeof DeviceInfoBlock);
    std::memset(FirmwareConfigBlock, 0, sizeof FirmwareConfigBlock);
    return 0;
}

}  // namespace tarvik
