#include "sim/flash_model.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarvik::sim {
namespace {

struct Sector {
    std::uint32_t start;
    std::uint32_t size;
};

constexpr Sector kSectors[] = {
    {0x08000000, 0x4000}, {0x08004000, 0x4000},  {0x08008000, 0x4000},
    {0x0800C000, 0x4000}, {0x08010000, 0x10000},
};

}  // namespace

std::string FlashFileProblem(std::int32_t error) {
    if (error == EWOULDBLOCK) return "another simulated adapter keeps its flash in that file";
    return std::strerror(error);
}

FlashModel::FlashModel() : memory_(kFlashSize, 0xFF), bytes_(memory_.data()) {}

FlashModel::~FlashModel() {
    if (mapping_ != nullptr) ::munmap(mapping_, kFlashSize);
    if (file_ >= 0) ::close(file_);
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
    if (file_ >= 0) ::close(file_);
    mapping_ = mapping;
    file_ = fd;
    bytes_ = static_cast<std::uint8_t*>(mapping);
    return 0;
}

bool FlashModel::contains(std::uint32_t address, std::uint32_t length) {
    return address >= kFlashBase && address - kFlashBase <= kFlashSize &&
           length <= kFlashSize - (address - kFlashBase);
}

void FlashModel::program(std::uint32_t address, const std::uint8_t* data, std::uint32_t length) {
    std::uint8_t* cell = at(address);
    for (std::uint32_t i = 0; i < length; ++i) cell[i] &= data[i];
}

void FlashModel::load(std::uint32_t address, const std::uint8_t* data, std::uint32_t length) {
    std::memcpy(at(address), data, length);
}

void FlashModel::read(std::uint32_t address, std::uint8_t* out, std::uint32_t length) const {
    std::memcpy(out, at(address), length);
}

std::vector<std::uint8_t> FlashModel::read(std::uint32_t address, std::uint32_t length) const {
    std::vector<std::uint8_t> out(length);
    read(address, out.data(), length);
    return out;
}

bool FlashModel::eraseSector(std::uint8_t sector) {
    if (sector >= std::size(kSectors)) return false;
    std::memset(at(kSectors[sector].start), 0xFF, kSectors[sector].size);
    return true;
}

bool FlashModel::sectorOverlaps(std::uint8_t sector, std::uint32_t address, std::uint32_t length) {
    if (sector >= std::size(kSectors)) return false;
    const Sector& s = kSectors[sector];
    return address < s.start + s.size && s.start < address + length;
}

}  // namespace tarvik::sim
