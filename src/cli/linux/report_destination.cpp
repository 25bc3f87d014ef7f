#include "cli/report_destination.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "report/report_file.h"

namespace tarvik::cli {
namespace {

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Moves `from` to `to` without replacing anything at `to`. Falls back to a hard link where the
// file system has no such rename, and to a checked rename where it has no hard links either.
int MoveWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

Destination ResolveReportDestination(const std::optional<std::string>& given,
                                     const LocalDate& today, bool replace) {
    const std::string name = DefaultReportName(today);
    std::string path = given.value_or(name);
    if (path.empty()) return {std::nullopt, "the report's PATH is empty"};
    if (IsFolder(path)) path += (path.back() == '/' ? "" : "/") + name;

    const std::string folder = FolderOf(path);
    if (!IsFolder(folder)) return {std::nullopt, "there is no folder " + folder};
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return {std::nullopt, path + " is a folder"};
        if (!replace) return {std::nullopt, path + " already exists"};
        if (!S_ISREG(st.st_mode)) return {std::nullopt, path + " is not a regular file"};
    }
    return {path, {}};
}

int SaveReportFile(const std::string& path, InfoBlock block, std::span<const std::uint8_t> data,
                   bool replace) {
    // A name of our own in the same folder, so that the move never crosses file systems.
    std::string temporary = FolderOf(path) + "/.tarvik-report-XXXXXX";
    std::vector<char> buffer(temporary.begin(), temporary.end());
    buffer.push_back('\0');
    const int fd = ::mkstemp(buffer.data());
    if (fd < 0) return errno;
    temporary = buffer.data();
    // mkstemp makes the file private; the report gets the mode of any file the user saves.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const int chmodResult = ::fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
    ::close(fd);

    int result = chmodResult != 0 ? chmodResult : WriteReportFile(temporary, block, data);
    if (result == 0) {
        if (replace) {
            result = ::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
        } else {
            result = MoveWithoutReplacing(temporary, path);
        }
    }
    if (result != 0) ::unlink(temporary.c_str());
    return result;
}

}  // namespace tarvik::cli
