// HID report I/O on Windows: device interfaces opened for overlapped transfers, each transfer
// waited for on its record's event up to its limit, a late one cancelled and let finish.
#include <windows.h>

#include <atomic>

#include "platform/hid_report_io.h"
#include "platform/message_numbers.h"
#include "platform/win/wide_text.h"

namespace tarvik {
namespace {

// The transfer record of one direction: an overlapped record with its manual-reset event, made
// at first use and kept for the life of the process. Only the link worker moves reports, one at
// a time, so each record serves one transfer at a time.
struct TransferRecord {
    OVERLAPPED overlapped{};
    DWORD creationError = 0;

    TransferRecord() {
        overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (overlapped.hEvent == nullptr) creationError = GetLastError();
    }
};

TransferRecord& writeRecord() {
    static TransferRecord record;
    return record;
}

TransferRecord& readRecord() {
    static TransferRecord record;
    return record;
}

// Opens device interfaces by path, as the adapter's interface path names them.
class InterfaceOpener : public ReportDeviceOpener {
  public:
    std::int32_t open(const std::string& interfacePath, ReportDirection direction,
                      ReportHandle* handle, ReportNumbering* numbering) override {
        *handle = kNoReportHandle;
        // Windows hands every input report over with its ID in front, 0 when the device does not
        // number its reports.
        *numbering = ReportNumbering::Numbered;
        const DWORD access = direction == ReportDirection::Write ? GENERIC_WRITE : GENERIC_READ;
        const HANDLE opened = CreateFileW(
            Widen(interfacePath).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
            OPEN_EXISTING, FILE_FLAG_OVERLAPPED | FILE_FLAG_NO_BUFFERING | FILE_ATTRIBUTE_NORMAL,
            nullptr);
        if (opened == INVALID_HANDLE_VALUE) return static_cast<std::int32_t>(GetLastError());
        *handle = reinterpret_cast<ReportHandle>(opened);
        return 0;
    }
};

std::atomic<ReportDeviceOpener*> installedOpener{nullptr};

// A named pipe standing in for a device (the simulated adapter) reports its other end going as a
// broken or closed pipe; the link sees what a device that was pulled out reports.
std::int32_t asDeviceError(DWORD error) {
    switch (error) {
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
        case ERROR_PIPE_NOT_CONNECTED:
            return ERROR_DEVICE_NOT_CONNECTED;
        default:
            return static_cast<std::int32_t>(error);
    }
}

// Cancels this thread's transfer on `handle` and waits until the system has finished it, so that
// neither the buffer nor the record is used after the call returns. The wait's result does not
// change the transfer's.
void cancelAndFinish(HANDLE handle, OVERLAPPED* overlapped) {
    CancelIo(handle);
    DWORD moved;
    GetOverlappedResult(handle, overlapped, &moved, TRUE);
}

// One overlapped transfer of a whole report with a time limit. Returns 0 with the bytes moved in
// `moved`, kWaitTimeout or kWaitFailed from the wait, or the system's error code.
std::int32_t transfer(ReportHandle device, TransferRecord& record, ReportDirection direction,
                      std::uint8_t* report, int timeoutMs, std::uint32_t* moved) {
    *moved = 0;
    if (record.overlapped.hEvent == nullptr) return asDeviceError(record.creationError);
    const HANDLE handle = reinterpret_cast<HANDLE>(device);
    OVERLAPPED& overlapped = record.overlapped;
    const HANDLE event = overlapped.hEvent;
    overlapped = OVERLAPPED{};
    overlapped.hEvent = event;
    ResetEvent(event);

    const DWORD limit = timeoutMs < 0 ? 0 : static_cast<DWORD>(timeoutMs);
    const BOOL done = direction == ReportDirection::Write
                          ? WriteFile(handle, report, kReportSize, nullptr, &overlapped)
                          : ReadFile(handle, report, kReportSize, nullptr, &overlapped);
    if (!done) {
        const DWORD error = GetLastError();
        // A transfer that did not start has nothing to cancel: waiting for it to finish would
        // wait for an event that never comes. A read that found a message longer than a report
        // waiting has completed; it is told below.
        if (error != ERROR_IO_PENDING && error != ERROR_SUCCESS && error != ERROR_MORE_DATA) {
            return asDeviceError(error);
        }
    }
    // Also a transfer that completed at once is waited for: its event is already set.
    const DWORD wait = WaitForSingleObject(event, limit);
    if (wait != WAIT_OBJECT_0) {
        cancelAndFinish(handle, &overlapped);
        return wait == WAIT_TIMEOUT ? kWaitTimeout : kWaitFailed;
    }
    DWORD count = 0;
    if (!GetOverlappedResult(handle, &overlapped, &count, FALSE)) {
        const DWORD error = GetLastError();
        // A message longer than a report (only a pipe standing in for a device sends one) fills
        // the buffer and is told as longer than a report, as a longer report is on Linux.
        if (error == ERROR_MORE_DATA && direction == ReportDirection::Read) {
            *moved = kReportSize + 1;
            return 0;
        }
        cancelAndFinish(handle, &overlapped);
        return asDeviceError(error);
    }
    *moved = count;
    return 0;
}

}  // namespace

void InstallReportDeviceOpener(ReportDeviceOpener* opener) { installedOpener.store(opener); }

ReportDeviceOpener& CurrentReportDeviceOpener() {
    static InterfaceOpener system;
    ReportDeviceOpener* opener = installedOpener.load();
    return opener != nullptr ? *opener : system;
}

std::int32_t WriteReportTo(ReportHandle handle, const std::uint8_t* report, int timeoutMs,
                           std::uint32_t* moved) {
    // WriteFile only reads the buffer.
    return transfer(handle, writeRecord(), ReportDirection::Write,
                    const_cast<std::uint8_t*>(report), timeoutMs, moved);
}

std::int32_t ReadReportFrom(ReportHandle handle, ReportNumbering, std::uint8_t* report,
                            int timeoutMs, std::uint32_t* moved) {
    return transfer(handle, readRecord(), ReportDirection::Read, report, timeoutMs, moved);
}

std::int32_t CloseReportDevice(ReportHandle handle) {
    if (CloseHandle(reinterpret_cast<HANDLE>(handle))) return 0;
    return static_cast<std::int32_t>(GetLastError());
}

}  // namespace tarvik
