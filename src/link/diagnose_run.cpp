#include <cstdio>
#include <cstring>

#include "link/adapter_commands.h"
#include "link/adapter_link.h"
#include "link/enum_data_buffer.h"
#include "link/link_jobs.h"
#include "link/link_messages.h"
#include "link/link_protocol.h"
#include "link/report_channel.h"
#include "link/support_log.h"
#include "platform/window_messages.h"

namespace tarvik {
namespace {

// Closes the channel and reports a failed command; the command has written the error line.
void failJob(WindowHandle window) {
    CloseDevice();
    PostWindowMessage(window, WM_LINK_ERROR, 0, 0);
}

// Reads the adapter's configuration block into `block` and publishes it; a block that could not
// be read whole is not published. Returns 0 or the command's result.
std::int32_t readFirmwareConfigBlock(std::uint8_t (&block)[kFirmwareConfigBlockSize]) {
    const std::int32_t r = ReadFlash(block, protocol::kReadFlash.code,
                                     protocol::kFirmwareConfigBlockAddress, sizeof block);
    if (r == 0) {
        StoreFirmwareConfigBlock(block);
        LogSupportEvent("firmware configuration block: version %u.%u.%u", block[1], block[2],
                        block[3]);
    }
    return r;
}

bool isDiagnoseFirmware(const std::uint8_t (&block)[kFirmwareConfigBlockSize]) {
    return std::memcmp(block + 1, protocol::kDiagnoseVersion, sizeof protocol::kDiagnoseVersion) ==
           0;
}

// Mode 3: the adapter asks for its firmware to be written again, whatever the block holds.
void recoverFirmware(WindowHandle window) {
    std::uint8_t block[kFirmwareConfigBlockSize];
    if (readFirmwareConfigBlock(block) != 0) return failJob(window);
    LogSupportEvent("the adapter asks for its firmware to be written again");
    PostWindowMessage(window, WM_FIRMWARE_RECOVER, 0, 0);
    CloseDevice();
}

// Mode 5: the information block, then the enumeration data, handed over to the window. The
// information block is published before the size is asked, so it is current also when no data
// follow.
void fetchEnumerationData(WindowHandle window) {
    std::uint8_t info[kDeviceInfoBlockSize];
    if (ReadFlash(info, protocol::kReadFlash.code, protocol::kDeviceInfoBlockAddress,
                  sizeof info) != 0) {
        return failJob(window);
    }
    StoreDeviceInfoBlock(info);
    LogSupportEvent("information block read");

    std::uint32_t size = 0;
    AdapterLink.enumDataRead.store(0);
    AdapterLink.enumDataSize.store(0);
    if (ReadEnumDataSize(&size) != 0) return failJob(window);
    LogSupportEvent("enumeration data size: %u bytes", size);
    if (size == 0) {
        CloseDevice();
        PostWindowMessage(window, WM_DIAGNOSE_ERROR, kDiagnoseErrorEnumLength, 0);
        return;
    }
    std::uint8_t* buffer = AllocateEnumDataBuffer(size);
    if (buffer == nullptr) {
        LogSupportEvent("no memory for %u bytes of enumeration data", size);
        CloseDevice();
        PostWindowMessage(window, WM_DIAGNOSE_ERROR, kDiagnoseErrorMemory, 0);
        return;
    }
    AdapterLink.enumDataSize.store(size);
    if (ReadFlash(buffer, protocol::kReadEnumDataCode, 0, size, &AdapterLink.enumDataRead) != 0) {
        CloseDevice();
        ReleaseEnumDataBuffer(reinterpret_cast<std::uintptr_t>(buffer));
        PostWindowMessage(window, WM_LINK_ERROR, 0, 0);
        return;
    }
    CloseDevice();
    LogSupportEvent("enumeration data read: %u bytes", size);
    const auto address = reinterpret_cast<std::uintptr_t>(buffer);
    // Ownership passes with the message. A window that has gone never receives it, so the buffer
    // stays with the worker then and is released here.
    if (!PostWindowMessage(window, WM_REPORT_READY, address, static_cast<std::intptr_t>(size))) {
        ReleaseEnumDataBuffer(address);
    }
}

// Any other mode: the diagnose firmware outside diagnose mode, or other firmware.
void checkFirmwareVersion(WindowHandle window) {
    std::uint8_t block[kFirmwareConfigBlockSize];
    if (readFirmwareConfigBlock(block) != 0) return failJob(window);
    if (isDiagnoseFirmware(block)) {
        LogSupportEvent("diagnose firmware outside diagnose mode");
        PostWindowMessage(window, WM_DIAGNOSE_ERROR, kDiagnoseErrorWorkingMode, 0);
    } else {
        LogSupportEvent("not the diagnose firmware: an upgrade is needed");
        PostWindowMessage(window, WM_FIRMWARE_OUTDATED, 0, 0);
    }
    CloseDevice();
}

// Opens the channel and asks the working mode into RunStatus. On failure the channel is closed
// again and the window told; returns whether the job goes on.
bool openAndAskRunStatus(WindowHandle window) {
    if (const std::int32_t r = OpenDevice(); r != 0) {
        char line[64];
        std::snprintf(line, sizeof line, protocol::kDiagnoseOpenFailure, static_cast<int>(r));
        SetLinkErrorText(line);
        PostWindowMessage(window, WM_LINK_ERROR, 0, 0);
        return false;
    }
    if (GetSysRunStatus() != 0) {
        failJob(window);
        return false;
    }
    LogSupportEvent("run status: working mode %u", RunStatus[0]);
    return true;
}

}  // namespace

void RunDiagnose(WindowHandle window) {
    LogSupportEvent("diagnose run: opening %s", CopyAdapterDevicePath().c_str());
    if (!openAndAskRunStatus(window)) return;
    switch (RunStatus[0]) {
        case protocol::kModeRecover:
            return recoverFirmware(window);
        case protocol::kModeDiagnose:
            return fetchEnumerationData(window);
        default:
            return checkFirmwareVersion(window);
    }
}

void RunStatusQuery(WindowHandle window) {
    if (!openAndAskRunStatus(window)) return;
    const std::uint8_t mode = RunStatus[0];
    std::uint8_t block[kFirmwareConfigBlockSize];
    if (readFirmwareConfigBlock(block) != 0) return failJob(window);
    std::intptr_t size = kStatusNoEnumDataSize;
    if (mode == protocol::kModeDiagnose) {
        std::uint32_t answered = 0;
        if (ReadEnumDataSize(&answered) != 0) return failJob(window);
        size = static_cast<std::intptr_t>(answered);
    }
    CloseDevice();
    PostWindowMessage(window, WM_ADAPTER_STATUS, mode, size);
}

}  // namespace tarvik
