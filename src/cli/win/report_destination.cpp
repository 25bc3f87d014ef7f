// Where the terminal program puts the test report on Windows: paths in UTF-8 with either slash,
// checked through the wide API.
#include <windows.h>

#include "cli/report_destination.h"
#include "platform/win/long_path.h"
#include "platform/win/wide_text.h"
#include "report/report_file.h"
#include "report/win/report_file.h"

namespace tarvik::cli {
namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// The folder part of a path as text to show and check; "." for a bare name, the drive's current
// folder ("C:") for a name after a drive.
std::string FolderOf(const std::string& path) {
    const auto cut = path.find_last_of("/\\");
    const bool drive = path.size() >= 2 && path[1] == ':';
    if (cut == std::string::npos) return drive ? path.substr(0, 2) : ".";
    if (cut == 0 || (drive && cut == 2)) return path.substr(0, cut + 1);
    return path.substr(0, cut);
}

// Of a path of any length (long_path.h).
DWORD Attributes(const std::string& path) {
    const std::wstring wide = SystemPath(path);
    return wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

Destination ResolveReportDestination(const std::optional<std::string>& given,
                                     const LocalDate& today, bool replace) {
    const std::string name = DefaultReportName(today);
    std::string path = given.value_or(name);
    if (path.empty()) return {std::nullopt, "the report's PATH is empty"};
    if (Widen(path).empty()) return {std::nullopt, "the report's PATH is not valid text"};
    if (IsFolder(path)) path += (IsSeparator(path.back()) ? "" : "\\") + name;

    const std::string folder = FolderOf(path);
    if (!IsFolder(folder)) return {std::nullopt, "there is no folder " + folder};
    const DWORD attributes = Attributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return {std::nullopt, path + " is a folder"};
        }
        if (!replace) return {std::nullopt, path + " already exists"};
    }
    return {path, {}};
}

int SaveReportFile(const std::string& path, InfoBlock block, std::span<const std::uint8_t> data,
                   bool replace) {
    // Either way the report is written beside and moved into place only when complete: over
    // the old file (which stays as it was on failure), or to a name where no file is.
    const bool there = Attributes(path) != INVALID_FILE_ATTRIBUTES;
    return replace && there ? WriteReportFile(path, block, data)
                          : WriteNewReportFile(path, block, data);
}

}  // namespace tarvik::cli
