#pragma once

#include <cstdint>
#include <span>
#include <string>

// The test report file: the adapter's 64-byte DeviceInfoBlock followed by the enumeration data,
// nothing else (no header, terminator or line ends).
namespace tarvik {

// Creates the file at `path` (UTF-8), or cuts an existing one to zero length, and writes the
// DeviceInfoBlock (copied under AdapterLink's lock, since a diagnose run may store a new one while
// the save dialog is open) followed by every byte of `data`. The file is closed before the outcome
// is looked at, on every path that opened it.
//
// Returns 0 when the whole report is on disk as far as the writes and the close tell, otherwise
// the system's error code of the step that failed (errno on Linux, a Win32 code on Windows). A
// write that makes no progress without reporting an error returns EIO (ERROR_WRITE_FAULT on
// Windows), so a short report is never taken for a saved one. A failed write leaves the file as
// far as it got; it is not removed.
int WriteReportFile(const std::string& path, std::span<const std::uint8_t> data);

}  // namespace tarvik
