// The flash model's file on Linux: a shared mapping of the file, locked with flock().
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/flash_model.h"

namespace tarvik::sim {

std::string FlashFileProblem(std::int32_t error) {
    if (error == EWOULDBLOCK) return "another simulated adapter keeps its flash in that file";
    return std::strerror(error);
}

FlashModel::~FlashModel() {
    if (mapping_ != nullptr) ::munmap(mapping_, kFlashSize);
    if (file_ >= 0) ::close(static_cast<int>(file_));
}

std::int32_t FlashModel::keepInFile(const std::string& path) {
    // Opened without truncation: the file may be another adapter's, which must stay as it is.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    const auto fail = [fd](int error) {
        ::close(fd);
        return error;
    };
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return fail(errno);
    // A mapped page without room behind it kills the process (SIGBUS) at the first write into
    // it, so the whole file's room is taken now, where a full file system can still say no.
    if (::ftruncate(fd, 0) != 0) return fail(errno);
    if (const int error = ::posix_fallocate(fd, 0, kFlashSize); error != 0) return fail(error);
    void* mapping = ::mmap(nullptr, kFlashSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapping == MAP_FAILED) return fail(errno);
    std::memcpy(mapping, bytes_, kFlashSize);
    if (mapping_ != nullptr) ::munmap(mapping_, kFlashSize);
    if (file_ >= 0) ::close(static_cast<int>(file_));
    mapping_ = mapping;
    file_ = fd;
    bytes_ = static_cast<std::uint8_t*>(mapping);
    return 0;
}

}  // namespace tarvik::sim
