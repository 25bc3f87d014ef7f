#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/hid_report_io.h"
#include "platform/message.h"

// The process-wide record of the adapter connection and the buffers the link's jobs fill or read.
//
// Two threads meet here: the main thread (windows, discovery, dialogs) and the link worker. The
// record's lock guards the device path, the last-error text, DeviceInfoBlock and
// FirmwareConfigBlock; it is held only while one of them is copied, never across I/O. Everything
// else is handed over by message order: the writer finishes before it posts the message that lets
// the other thread read.
namespace tarvik {

inline constexpr std::size_t kDeviceInfoBlockSize = 64;
inline constexpr std::size_t kFirmwareConfigBlockSize = 64;
inline constexpr std::size_t kRunStatusSize = 4;
inline constexpr std::size_t kFlashImageSize = 0x20000;
inline constexpr std::size_t kMaxEraseParams = 52;

struct AdapterLinkRecord {
    // The adapter's interface path as discovery stored it (upper-cased); empty when no adapter
    // is known. Guarded by `lock`.
    std::string devicePath;
    // The report channel's devices; kNoReportHandle when closed. Touched by the worker only.
    ReportHandle readHandle = kNoReportHandle;
    ReportHandle writeHandle = kNoReportHandle;
    // The worker's thread id, 0 until the worker has started: the target of the thread messages.
    // Stored by the worker itself and read by the main thread, hence atomic.
    std::atomic<ThreadId> workerThread{0};
    // The main window: receives discovery's notifications and owns the settle timer.
    WindowHandle ownerWindow = 0;
    // The diagnose run's enumeration data: the size the adapter announced (0 until it is known)
    // and the bytes read so far. Stored by the worker, shown by the main thread.
    std::atomic<std::uint32_t> enumDataSize{0};
    std::atomic<std::uint32_t> enumDataRead{0};
    // The line of the most recent failure; never cleared. Guarded by `lock`.
    std::string lastErrorText;
    std::mutex lock;
};

// The parameters of one erase-and-write job, filled by the upgrade's preparation on the main
// thread before it posts the job, and read by the worker while the job runs.
struct UpgradeJobRecord {
    std::uint8_t eraseParams[kMaxEraseParams] = {};
    std::uint32_t eraseParamCount = 0;
    std::uint32_t writeStart = 0;
    std::uint32_t writeLength = 0;
};

extern AdapterLinkRecord AdapterLink;

extern std::uint8_t DeviceInfoBlock[kDeviceInfoBlockSize];
extern std::uint8_t FirmwareConfigBlock[kFirmwareConfigBlockSize];
extern std::uint8_t RunStatus[kRunStatusSize];
extern std::uint8_t FlashImage[kFlashImageSize];
extern UpgradeJobRecord UpgradeJob;

// Copies taken and stored under AdapterLink's lock.
void SetAdapterDevicePath(const std::string& path);
std::string CopyAdapterDevicePath();
void SetLinkErrorText(const std::string& text);
std::string GetLinkErrorText();
void StoreDeviceInfoBlock(const std::uint8_t (&block)[kDeviceInfoBlockSize]);
void CopyDeviceInfoBlock(std::uint8_t (&out)[kDeviceInfoBlockSize]);
void StoreFirmwareConfigBlock(const std::uint8_t (&block)[kFirmwareConfigBlockSize]);
void CopyFirmwareConfigBlock(std::uint8_t (&out)[kFirmwareConfigBlockSize]);

// Zeroes DeviceInfoBlock and FirmwareConfigBlock. Returns 0.
int InitLinkBuffers();

}  // namespace tarvik
