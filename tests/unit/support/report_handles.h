#pragma once

#include "platform/hid_report_io.h"

namespace tarvik::test {

// Whether `handle` is an open handle of this process: a descriptor on Linux, a HANDLE on
// Windows. A handle the system has reused for something else since counts as open.
bool ReportHandleIsOpen(ReportHandle handle);

// Waits up to `timeoutMs` for a report to be there to read on `handle`, without taking it.
bool ReportHandleReadable(ReportHandle handle, int timeoutMs);

}  // namespace tarvik::test
