#include "report/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "report/linux/write_all.h"

namespace tarvik {
namespace {

// 0666 before the umask, as for any file a user saves.
constexpr mode_t kNewFileMode = 0666;

// Writes the DeviceInfoBlock and the data to `fd`, then closes it. close() may be where a delayed
// write error (a full quota, a network file system) shows up; it counts as a failed save when the
// writes themselves went through. On Linux the descriptor is released even when close() fails,
// so it is never retried.
int WriteAndClose(int fd, InfoBlock block, std::span<const std::uint8_t> data, bool flush) {
    // The block and the data go out as they lie, so no report of any length is ever composed in
    // a buffer too small for it.
    iovec pieces[2] = {
        {const_cast<std::uint8_t*>(block.data()), block.size()},
        {const_cast<std::uint8_t*>(data.data()), data.size()},
    };
    int result = WriteAll(fd, pieces, 2);
    if (result == 0 && flush && fsync(fd) != 0) result = errno;
    const int closeResult = close(fd) == 0 ? 0 : errno;
    return result != 0 ? result : closeResult;
}

// Writes the report into the file at `path`, created or cut to zero length. A write that fails
// leaves the file as far as it got.
int WriteInPlace(const std::string& path, InfoBlock block, std::span<const std::uint8_t> data) {
    // Without blocking: should a FIFO have taken the file's place meanwhile, the open must not
    // wait for a reader.
    const int fd =
        open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
             kNewFileMode);
    if (fd < 0) return errno;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISREG(info.st_mode) ? errno : kNotARegularFile;
        close(fd);
        return error;
    }
    return WriteAndClose(fd, block, data, false);
}

// Makes a new, empty file beside `target` in its folder, with a name no other file has.
int CreateBeside(const std::string& target, std::string* name, int* fd) {
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    unsigned seed = static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(time(nullptr));
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = folder + "." + base + "." + std::to_string(rand_r(&seed) % 1000000) + ".part";
        *fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (*fd >= 0) return 0;
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// Replaces the regular file at `path` (its folder must exist) with the report: written into a
// new file beside it, which takes the old file's place only once it is complete, on disk and
// closed. Until then the old file stays as it was, whatever fails.
int ReplaceFile(const std::string& path, const struct stat& old, InfoBlock block,
                std::span<const std::uint8_t> data) {
    // Through symbolic links: a link to the report keeps leading to it.
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return errno;
    const std::string target = resolved;
    std::free(resolved);
    // Replacing needs no permission on the file itself; overwriting it did, and still does.
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return errno;

    std::string partName;
    int fd = -1;
    if (const int r = CreateBeside(target, &partName, &fd); r != 0) {
        // A folder that takes no new file may still hold a file the user may write: overwritten
        // in place, as ever.
        if (r == EACCES || r == EPERM) return WriteInPlace(target, block, data);
        return r;
    }
    // The new file takes the old one's permissions, and its owner where the user may give it
    // (a file of the user's own keeps its owner anyway).
    if (fchmod(fd, old.st_mode & 07777) != 0) {
        const int error = errno;
        close(fd);
        unlink(partName.c_str());
        return error;
    }
    [[maybe_unused]] const int owned = fchown(fd, old.st_uid, old.st_gid);
    int result = WriteAndClose(fd, block, data, true);
    if (result == 0 && rename(partName.c_str(), target.c_str()) != 0) result = errno;
    if (result != 0) unlink(partName.c_str());
    return result;
}

}  // namespace

int WriteReportFile(const std::string& path, InfoBlock block, std::span<const std::uint8_t> data) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) return errno;
        return WriteInPlace(path, block, data);
    }
    // Only an ordinary file can hold the report; opening anything else for writing could wait
    // for ever (a FIFO without a reader) or reach a device.
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) return kNotARegularFile;
    return ReplaceFile(path, info, block, data);
}

}  // namespace tarvik
