#include "report/report_file.h"

#include <fcntl.h>
#include <stdio.h>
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

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Writes the block and the data to `fd` and, with `flush`, puts them on the disk. The descriptor
// stays open.
int WriteReport(int fd, InfoBlock block, std::span<const std::uint8_t> data, bool flush) {
    // The block and the data go out as they lie, so no report of any length is ever composed in
    // a buffer too small for it.
    iovec pieces[2] = {
        {const_cast<std::uint8_t*>(block.data()), block.size()},
        {const_cast<std::uint8_t*>(data.data()), data.size()},
    };
    int result = WriteAll(fd, pieces, 2);
    if (result == 0 && flush && fsync(fd) != 0) result = errno;
    return result;
}

// Closes `fd`. close() may be where a delayed write error (a full quota, a network file system)
// shows up; it counts as a failed save when the writes themselves went through. On Linux the
// descriptor is released even when close() fails, so it is never retried.
int CloseAfter(int fd, int result) {
    const int closeResult = close(fd) == 0 ? 0 : errno;
    return result != 0 ? result : closeResult;
}

// Writes the report into the file at `path`, which the user may write, cut to zero length: for a
// folder that takes no new file. A write that fails leaves the file as far as it got.
int WriteInPlace(const std::string& path, InfoBlock block, std::span<const std::uint8_t> data) {
    // Without blocking: should a FIFO have taken the file's place meanwhile, the open must not
    // wait for a reader.
    const int fd =
        open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return errno;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISREG(info.st_mode) ? errno : kNotARegularFile;
        close(fd);
        return error;
    }
    return CloseAfter(fd, WriteReport(fd, block, data, false));
}

// A name of our own for a file beside the report, short enough for any file system whatever
// the report's own name: ".trv-" and six characters.
std::string TemporaryName(const std::string& folder, unsigned* seed) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = folder + "/.trv-";
    for (int i = 0; i < 6; ++i) name += kLetters[rand_r(seed) % (sizeof kLetters - 1)];
    return name;
}

unsigned Seed() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(now.tv_nsec) ^
           static_cast<unsigned>(now.tv_sec);
}

// Makes a new, empty file of a name no other file has in `folder`. Returns 0 or the errno.
int CreateNamed(const std::string& folder, std::string* name, int* fd) {
    unsigned seed = Seed();
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = TemporaryName(folder, &seed);
        *fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (*fd >= 0) return 0;
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// Gives the unnamed file `fd` the name `to`; fails with EEXIST when something has that name.
int LinkUnnamed(int fd, const std::string& to) {
    // AT_EMPTY_PATH needs a privilege most users lack; the descriptor's entry in /proc does not.
    if (linkat(fd, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno == EEXIST) return EEXIST;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                        : errno;
}

// Moves `from` to `to` without replacing anything at `to`. Falls back to a hard link where the
// file system has no such rename, and to a checked rename where it has no hard links either.
int MoveWithoutReplacing(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    struct stat st {};
    if (lstat(to.c_str(), &st) == 0) return EEXIST;
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// What the new file is to look like: the mode (and owner) it gets before it takes its name.
struct NewFile {
    mode_t mode;
    const struct stat* replaced;  // the file it replaces, or nothing
};

int Prepare(int fd, const NewFile& file) {
    if (fchmod(fd, file.mode) != 0) return errno;
    // The old file's owner where the user may give it (a file of the user's own keeps its owner
    // anyway).
    if (file.replaced != nullptr) {
        [[maybe_unused]] const int owned = fchown(fd, file.replaced->st_uid, file.replaced->st_gid);
    }
    return 0;
}

// Writes the report into a new file in `target`'s folder and gives it the name `target` once it
// is complete and on disk: over the file there when `file.replaced`, else only where no file is
// (EEXIST otherwise). Whatever fails, `target` is left as it was and nothing is left beside it.
// An unnamed file is used where the file system allows one, so that even a kill leaves nothing
// behind; elsewhere a file of a short name of its own, removed on failure.
int WriteBeside(const std::string& target, const NewFile& file, InfoBlock block,
                std::span<const std::uint8_t> data) {
    const std::string folder = FolderOf(target);
    const bool replace = file.replaced != nullptr;

    int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        int result = Prepare(fd, file);
        if (result == 0) result = WriteReport(fd, block, data, true);
        bool linked = false;
        if (result == 0 && !replace) {
            result = LinkUnnamed(fd, target);
            linked = result == 0;
        } else if (result == 0) {
            // No link replaces a file: the complete report gets a name of its own first, which
            // then takes the old file's place in one step.
            std::string name;
            unsigned seed = Seed();
            for (int attempt = 0; attempt < 100; ++attempt) {
                name = TemporaryName(folder, &seed);
                result = LinkUnnamed(fd, name);
                if (result != EEXIST) break;
            }
            linked = result == 0;
            if (result == 0 && rename(name.c_str(), target.c_str()) != 0) {
                result = errno;
                unlink(name.c_str());
            }
        }
        result = CloseAfter(fd, result);
        // Without /proc the unnamed file cannot be given a name: the named way below, then.
        if (linked || result != ENOENT) return result;
    }
    // A file system without unnamed files (or a folder that takes no new file: the named
    // attempt tells which).
    std::string name;
    if (const int r = CreateNamed(folder, &name, &fd); r != 0) return r;
    int result = Prepare(fd, file);
    if (result == 0) result = WriteReport(fd, block, data, true);
    result = CloseAfter(fd, result);
    if (result == 0) {
        result = replace ? (rename(name.c_str(), target.c_str()) == 0 ? 0 : errno)
                         : MoveWithoutReplacing(name, target);
    }
    if (result != 0) unlink(name.c_str());
    return result;
}

// Replaces the regular file at `path` with the report, through symbolic links: a link to the
// report keeps leading to it. The new file takes the old one's permissions.
int ReplaceFile(const std::string& path, InfoBlock block, std::span<const std::uint8_t> data) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return errno;
    const std::string target = resolved;
    std::free(resolved);
    struct stat old {};
    if (stat(target.c_str(), &old) != 0) return errno;
    if (!S_ISREG(old.st_mode)) return kNotARegularFile;
    // Replacing needs no permission on the file itself; overwriting it did, and still does: a
    // read-only file is refused as an overwrite would be.
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return errno;

    const int result = WriteBeside(target, NewFile{old.st_mode & 07777, &old}, block, data);
    // A folder that takes no new file may still hold a file the user may write: overwritten in
    // place, as ever.
    if (result == EACCES || result == EPERM) return WriteInPlace(target, block, data);
    return result;
}

}  // namespace

int WriteReportFile(const std::string& path, InfoBlock block, std::span<const std::uint8_t> data,
                    ExistingFile existing) {
    // At most a few rounds: a file that keeps appearing and going is not waited for.
    int result = EEXIST;
    for (int round = 0; round < 3 && result == EEXIST; ++round) {
        struct stat info {};
        if (stat(path.c_str(), &info) == 0) {
            // Only an ordinary file can hold the report; opening anything else for writing could
            // wait for ever (a FIFO without a reader) or reach a device.
            if (S_ISDIR(info.st_mode)) return EISDIR;
            if (!S_ISREG(info.st_mode)) return kNotARegularFile;
            if (existing == ExistingFile::Keep) return EEXIST;
            return ReplaceFile(path, block, data);
        }
        if (errno != ENOENT) return errno;
        // A symbolic link that leads nowhere is refused rather than followed.
        struct stat link {};
        if (lstat(path.c_str(), &link) == 0) return existing == ExistingFile::Keep ? EEXIST : ENOENT;

        const mode_t mask = umask(0);
        umask(mask);
        result = WriteBeside(path, NewFile{kNewFileMode & ~mask, nullptr}, block, data);
        // A file that appeared meanwhile is replaced when replacing was asked for.
        if (existing == ExistingFile::Keep) return result;
    }
    return result;
}

}  // namespace tarvik
