#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The files of the inspect command: the report it reads and the export it writes. One
// implementation per system (linux/inspect_files.cpp, win/inspect_files.cpp).
namespace tarvik::cli {

// What ReadReportBytes returns for anything but a regular file (EINVAL; ERROR_BAD_FILE_TYPE on
// Windows).
extern const int kNotAFile;
// What WriteNewFile returns for a file that is there (EEXIST; ERROR_FILE_EXISTS on Windows).
extern const int kFileExists;

// Reads at most `limit` bytes of a regular file, and one more to tell a larger file. Returns 0
// or the system's error code. Anything else is refused before it is read: a pipe or a device
// could keep the program waiting.
int ReadReportBytes(const std::string& path, std::size_t limit, std::vector<std::uint8_t>* bytes);

// Writes `content` to a new file at `path`, or over an existing one when `replace`. Returns 0 or
// the system's error code (kFileExists for a file that is there); a file left half written is
// removed.
int WriteNewFile(const std::string& path, const std::string& content, bool replace);

}  // namespace tarvik::cli
