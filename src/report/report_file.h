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

// Whether a file at the path is replaced (the window program, after its dialog asked) or kept
// (the terminal program without --force).
enum class ExistingFile { Replace, Keep };

// Writes `block` followed by every byte of `data` into the file at `path` (UTF-8).
//
// - The report goes into a new file in the same folder, which takes the name `path` only once it
//   is complete, on disk and closed; whatever fails before, nothing is left under that name (nor
//   beside it) and an old file there stays as it was. On Linux the new file has no name at all
//   until then where the file system allows it (O_TMPFILE), so that even a killed program
//   leaves nothing behind; elsewhere it has a short name of its own (".trv-" and six
//   characters), so that a report of any name that fits can be saved.
// - A new file gets the mode of any file a user saves (0666 before the umask; on Windows the
//   access rights of a new file in that folder).
// - An existing file (with ExistingFile::Replace) keeps its permissions (and its owner where the
//   user may give it); the user must be allowed to write it, as to overwrite it, so a read-only
//   file is refused with the system's code (EACCES, ERROR_ACCESS_DENIED). A symbolic link keeps
//   leading to the report. In a folder that takes no new file, a file the user may write is
//   overwritten in place instead. With ExistingFile::Keep an existing file, or one that appears
//   meanwhile, gives EEXIST (ERROR_ALREADY_EXISTS) and stays as it was.
// - A path that names a directory gives EISDIR, one that names anything else but an ordinary file
//   kNotARegularFile, without opening it: a FIFO would block the caller for good.
//
// Returns 0 when the whole report is on disk as far as the writes and the close tell, otherwise
// the system's error code of the step that failed (errno on Linux, a Win32 code on Windows). A
// write that makes no progress without reporting an error returns EIO (ERROR_WRITE_FAULT on
// Windows), so a short report is never taken for a saved one. Every file opened is closed before
// the outcome is looked at.
int WriteReportFile(const std::string& path, InfoBlock block, std::span<const std::uint8_t> data,
                    ExistingFile existing = ExistingFile::Replace);

}  // namespace tarvik
