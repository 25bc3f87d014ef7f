// The flash model's file on Linux: a shared mapping of the file.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/flash_model.h"

namespace tarvik::sim {

FlashModel::~FlashModel() {
    if (mapping_ != nullptr) ::munmap(mapping_, kFlashSize);
}

std::int32_t FlashModel::keepInFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    if (::ftruncate(fd, kFlashSize) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    void* mapping = ::mmap(nullptr, kFlashSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    const int error = errno;
    ::close(fd);  // the mapping keeps the file
    if (mapping == MAP_FAILED) return error;
    std::memcpy(mapping, bytes_, kFlashSize);
    if (mapping_ != nullptr) ::munmap(mapping_, kFlashSize);
    mapping_ = mapping;
    bytes_ = static_cast<std::uint8_t*>(mapping);
    return 0;
}

}  // namespace tarvik::sim
