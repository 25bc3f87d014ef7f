// Where the terminal program puts the test report on Windows: paths in UTF-8 with either slash,
// checked through the wide API.
#include <windows.h>

#include "cli/report_destination.h"
#include "platform/win/long_path.h"
#include "platform/win/wide_text.h"
#include "report/report_file.h"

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
    const auto refused = [](std::string error, std::string advice) {
        return Destination{std::nullopt, std::move(error), std::move(advice), 0};
    };
    const std::string name = DefaultReportName(today);
    std::string path = given.value_or(name);
    if (path.empty()) return refused("the report's PATH is empty", "Give a PATH.");
    if (Widen(path).empty()) {
        return refused("the report's PATH is not valid text", "Choose another PATH.");
    }
    if (IsFolder(path)) path += (IsSeparator(path.back()) ? "" : "\\") + name;

    const std::string folder = FolderOf(path);
    if (!IsFolder(folder)) {
        return refused("there is no folder " + folder,
                       "Create the folder first, or choose another PATH.");
    }
    const DWORD attributes = Attributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return refused(path + " is a folder", "Choose another PATH.");
        }
        if (!replace) {
            return refused(path + " already exists",
                           "Choose another PATH, or add --force to replace an existing file.");
        }
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            // As the window program refuses it when the file is written.
            Destination d = refused(path + " is read-only",
                                    "Choose another PATH, or make the file writable.");
            d.saveFailure = ERROR_ACCESS_DENIED;
            return d;
        }
    }
    return {path, {}, {}, 0};
}

}  // namespace tarvik::cli
