/*
 * Holds the flash bytes and applies the erase and program rules to them. Addresses are absolute,
 * and program(), load() and read() do no range check, so the caller must ask contains() first.
 */
#include "sim/flash_model.h"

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

FlashModel::FlashModel() : memory_(kFlashSize, 0xFF), bytes_(memory_.data()) {}

bool FlashModel::contains(std::uint32_t address, std::uint32_t length) {
    // Compares with the room left after the address, so no sum can overflow: from 0x0801FFF0, 0x10
    // bytes are left and a length of 0x11 fails.
    return address >= kFlashBase && address - kFlashBase <= kFlashSize &&
           length <= kFlashSize - (address - kFlashBase);
}

void FlashModel::program(std::uint32_t address, const std::uint8_t* data, std::uint32_t length) {
    std::uint8_t* cell = at(address);
    // 0x3C over an erased 0xFF gives 0x3C, but over 0xF0 it gives 0x30.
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
    // Both ranges exclude their end: sector 2 ends at 0x0800C000, where the firmware starts, and
    // does not overlap it.
    return address < s.start + s.size && s.start < address + length;
}

}  // namespace tarvik::sim
