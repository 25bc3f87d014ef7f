/*
 * Checks the descriptor it has opened, not the path, and wraps it in a stream that owns it from
 * then on.
 */
#include "sim/open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tarvik::sim {

std::FILE* OpenForReading(const std::string& path, int* error) {
    // O_NONBLOCK makes opening a FIFO that has no writer return at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *error = errno;
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = S_ISREG(info.st_mode) ? errno : kNotARegularFile;
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        *error = errno;
        ::close(fd);
    }
    return file;
}

}  // namespace tarvik::sim
