/*
 * Keeps the adapter open as two handles on one path, one for writing and one for reading, and
 * moves whole reports through them. OpenDevice must succeed before a transfer, and CloseDevice
 * must come before the next open, which overwrites the stored handles without closing them.
 */
#include "link/report_channel.h"

#include "link/adapter_link.h"
#include "link/link_protocol.h"

namespace tarvik {
namespace {

// How the open device's input reports arrive, as its opener told. The worker alone uses it.
ReportNumbering readNumbering = ReportNumbering::Unnumbered;

}  // namespace

std::int32_t OpenDevice() {
    const std::string path = CopyAdapterDevicePath();
    ReportDeviceOpener& opener = CurrentReportDeviceOpener();

    AdapterLink.writeHandle = kNoReportHandle;
    ReportHandle handle = kNoReportHandle;
    ReportNumbering numbering = ReportNumbering::Unnumbered;
    if (const std::int32_t r = opener.open(path, ReportDirection::Write, &handle, &numbering);
        r != 0) {
        return r;
    }
    AdapterLink.writeHandle = handle;

    AdapterLink.readHandle = kNoReportHandle;
    if (const std::int32_t r = opener.open(path, ReportDirection::Read, &handle, &numbering);
        r != 0) {
        // The write side is undone here because openAndAskRunStatus does not call CloseDevice
        // after a failed open.
        CloseReportDevice(AdapterLink.writeHandle);
        AdapterLink.writeHandle = kNoReportHandle;
        return r;
    }
    AdapterLink.readHandle = handle;
    // Both opens filled the same variable; the value kept is the one left after the read open, as
    // ReadReport needs it.
    readNumbering = numbering;
    return 0;
}

std::int32_t CloseDevice() {
    std::int32_t result = 0;
    if (AdapterLink.readHandle != kNoReportHandle) {
        // A failed close does not stop the other one, and if both fail the write side's error is
        // returned. The handles are cleared either way, so a repeated call does nothing and
        // returns 0.
        if (const std::int32_t r = CloseReportDevice(AdapterLink.readHandle); r != 0) result = r;
        AdapterLink.readHandle = kNoReportHandle;
    }
    if (AdapterLink.writeHandle != kNoReportHandle) {
        if (const std::int32_t r = CloseReportDevice(AdapterLink.writeHandle); r != 0) result = r;
        AdapterLink.writeHandle = kNoReportHandle;
    }
    return result;
}

std::int32_t WriteReport(const Report& report) {
    std::uint32_t moved = 0;
    const std::int32_t r =
        WriteReportTo(AdapterLink.writeHandle, report, protocol::kWriteLimitMs, &moved);
    if (r != 0) return r;
    return moved == kReportSize ? 0 : kShortTransfer;
}

std::int32_t ReadReport(Report& report, int timeoutMs) {
    std::uint32_t moved = 0;
    const std::int32_t r =
        ReadReportFrom(AdapterLink.readHandle, readNumbering, report, timeoutMs, &moved);
    if (r != 0) return r;
    // Tested before the byte count, so a short report with a nonzero ID gives -4, not -3.
    if (report[protocol::kReportIdOffset] != 0) return kNonzeroReportId;
    return moved == kReportSize ? 0 : kShortTransfer;
}

}  // namespace tarvik
