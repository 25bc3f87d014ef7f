#pragma once

#include <cstdint>

#include "platform/hid_report_io.h"

namespace tarvik::test {

// Whether `handle` is an open handle of this process: a descriptor on Linux, a HANDLE on
// Windows. A handle the system has reused for something else since counts as open.
bool ReportHandleIsOpen(ReportHandle handle);

// What an open handle refers to. The system hands a closed handle's number to the next handle
// anyone in the process opens (a descriptor, an event, a lock's semaphore), so a number alone
// cannot tell whether a handle is still open: its identity can. On Linux the descriptor's device
// and inode; on Windows the kind of object (GetFileType: the simulated adapter's handles are
// pipes, the handles the system makes meanwhile for threads and locks are not).
struct ReportHandleIdentity {
    std::uint64_t device = 0;
    std::uint64_t object = 0;
    bool operator==(const ReportHandleIdentity&) const = default;
};
ReportHandleIdentity IdentifyReportHandle(ReportHandle handle);

// Whether `handle` is open and refers to what `identity` was taken from.
bool ReportHandleStillOpen(ReportHandle handle, const ReportHandleIdentity& identity);

// Waits up to `timeoutMs` for a report to be there to read on `handle`, without taking it.
bool ReportHandleReadable(ReportHandle handle, int timeoutMs);

}  // namespace tarvik::test
