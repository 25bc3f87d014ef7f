#include "cli/report_destination.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace tarvik::cli {
namespace {

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Destination Refused(std::string error, std::string advice, int saveFailure = 0) {
    return {std::nullopt, std::move(error), std::move(advice), saveFailure};
}

// The kernel's own file systems, whose folders show the system's state and hold no files of
// anyone's making, whatever their permissions say to root.
bool HoldsNoFiles(const std::string& folder) {
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case PROC_SUPER_MAGIC:
        case SYSFS_MAGIC:
        case DEVPTS_SUPER_MAGIC:
        case CGROUP_SUPER_MAGIC:
        case CGROUP2_SUPER_MAGIC:
        case DEBUGFS_MAGIC:
        case SECURITYFS_MAGIC:
            return true;
        default:
            return false;
    }
}

// Whether a new file can be made in `folder`: 0, or the errno that making one would give. An
// unnamed file is made and dropped where the file system has them, which asks the file system
// itself; elsewhere the folder's permissions and the mount tell.
int NewFileError(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return 0;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    struct statvfs vfs {};
    if (::statvfs(folder.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0) return EROFS;
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

}  // namespace

Destination ResolveReportDestination(const std::optional<std::string>& given,
                                     const LocalDate& today, bool replace) {
    const std::string name = DefaultReportName(today);
    std::string path = given.value_or(name);
    if (path.empty()) return Refused("the report's PATH is empty", "Give a PATH.");
    if (IsFolder(path)) path += (path.back() == '/' ? "" : "/") + name;

    const std::string folder = FolderOf(path);
    if (!IsFolder(folder)) {
        return Refused("there is no folder " + folder,
                       "Create the folder first, or choose another PATH.");
    }
    if (HoldsNoFiles(folder)) {
        return Refused(folder + " is one of the system's own folders, which hold no files",
                       "Choose a folder of your own as PATH.");
    }
    const long longestName = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t nameLimit = longestName > 0 ? static_cast<std::size_t>(longestName) : NAME_MAX;
    if (NameOf(path).size() > nameLimit) {
        return Refused("the name " + NameOf(path) + " is " + std::to_string(NameOf(path).size()) +
                           " bytes long, and a name there may have at most " +
                           std::to_string(nameLimit),
                       "Choose a shorter name.");
    }
    if (path.size() >= PATH_MAX) {
        return Refused("the path is longer than the system takes", "Choose a shorter PATH.");
    }

    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode)) return Refused(path + " is a folder", "Choose another PATH.");
        if (!S_ISREG(st.st_mode)) {
            return Refused(path + " is not a regular file", "Choose another PATH.");
        }
        if (!replace) {
            return Refused(path + " already exists",
                           "Choose another PATH, or add --force to replace an existing file.");
        }
        // Replacing is refused where overwriting would be, as the window program refuses it.
        if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
            const int error = errno;
            return Refused(path + " may not be written (" + std::strerror(error) + ")",
                           "Choose another PATH, or make the file writable.", error);
        }
    } else {
        struct stat link {};
        if (::lstat(path.c_str(), &link) == 0) {
            return Refused(path + " is a symbolic link that leads nowhere", "Choose another PATH.");
        }
    }

    if (const int error = NewFileError(folder); error != 0) {
        // A folder that takes no new file may still hold a file the user may write: replaced
        // by writing it in place.
        if (!(exists && (error == EACCES || error == EPERM))) {
            return Refused("no file can be made in the folder " + folder + " (" +
                               std::strerror(error) + ")",
                           error == EROFS ? "Choose a folder on a disk that can be written."
                                          : "Choose a folder you may write in as PATH.");
        }
    }
    return {path, {}, {}, 0};
}

}  // namespace tarvik::cli
