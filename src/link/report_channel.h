#pragma once

#include <cstdint>

#include "link/report_frame.h"

// The report channel: the adapter opened as two handles, one report moved per call with a time
// limit. It works on AdapterLink's handles and is called by the link worker only.
//
// Results: 0, an operating-system error code, kWaitTimeout (258), kShortTransfer (-3),
// kNonzeroReportId (-4). After any of these operations both handles are open or both are closed.
namespace tarvik {

// Opens the device path AdapterLink holds (copied under its lock), for writing and for reading.
// Returns 0, or the error of the open that failed; the channel is then closed.
std::int32_t OpenDevice();

// Closes whatever is open. Returns 0, or the error of a close that failed.
std::int32_t CloseDevice();

// Sends one 65-byte report within 1000 ms.
std::int32_t WriteReport(const Report& report);

// Receives one 65-byte report within `timeoutMs`, byte 0 the report ID: as the device sent it
// when its reports are numbered, 0 put in front when they are not. A nonzero report ID is
// reported first, whatever the length; then a report of any other length than 65 bytes.
std::int32_t ReadReport(Report& report, int timeoutMs);

}  // namespace tarvik
