#pragma once

#include <cerrno>
#include <cstdint>
#include <span>
#include <string>

#include "link/adapter_link.h"

// The test report file: the adapter's 64-byte DeviceInfoBlock followed by the enumeration data,
// nothing else (no header, terminator or line ends).
namespace tarvik {

// What refusing a path that names something other than an ordinary file (a FIFO, a socket, a
// device) returns, shown as "Save File Failure(22)".
inline constexpr int kNotARegularFile = EINVAL;

// The adapter's information block as the caller took it (with CopyDeviceInfoBlock, under
// AdapterLink's lock) for the data it goes with.
using InfoBlock = std::span<const std::uint8_t, kDeviceInfoBlockSize>;

// Writes `block` followed by every byte of `data` into the file at `path` (UTF-8).
//
// - A new file is created (0666 before the umask) and written; a write that fails leaves it as
//   far as it got.
// - An existing file is replaced: the report goes into a new file beside it, which takes its
//   place, its name and its permissions only once it is complete, on disk and closed (on Windows
//   it takes the access rights of a new file in that folder). Whatever fails before, the old file
//   stays as it was. The user must be allowed to write the old file, as to overwrite it. A symbolic link keeps leading to the report. In a folder that takes no
//   new file, a file the user may write is overwritten in place instead.
// - A path that names a directory gives EISDIR, one that names anything else but an ordinary file
//   kNotARegularFile, without opening it: a FIFO would block the caller for good.
//
// Returns 0 when the whole report is on disk as far as the writes and the close tell, otherwise
// the system's error code of the step that failed (errno on Linux, a Win32 code on Windows). A
// write that makes no progress without reporting an error returns EIO (ERROR_WRITE_FAULT on
// Windows), so a short report is never taken for a saved one. Every file opened is closed before
// the outcome is looked at.
int WriteReportFile(const std::string& path, InfoBlock block, std::span<const std::uint8_t> data);

}  // namespace tarvik
