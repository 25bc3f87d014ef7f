#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The simulated adapter's flash: 128 KiB from 0x08000000, in five sectors (four of 16 KiB, then
// one of 64 KiB). Erased flash reads 0xFF; programming can only clear bits, as on the real part,
// so writing over data that was not erased first reads back different from what was sent.
namespace tarvik::sim {

inline constexpr std::uint32_t kFlashBase = 0x08000000;
inline constexpr std::uint32_t kFlashSize = 0x20000;
inline constexpr std::uint32_t kInfoBlockAddress = 0x08003FC0;
inline constexpr std::uint32_t kConfigBlockAddress = 0x0801FFC0;
inline constexpr std::uint32_t kBlockSize = 64;
// The application firmware region, from here to the end of flash (sectors 3 and 4).
inline constexpr std::uint32_t kFirmwareStart = 0x0800C000;
inline constexpr std::uint32_t kFirmwareSize = kFlashBase + kFlashSize - kFirmwareStart;

// keepInFile()'s result in words, for the one-line errors of the programs that keep a flash file.
std::string FlashFileProblem(std::int32_t error);

class FlashModel {
  public:
    FlashModel();
    ~FlashModel();
    FlashModel(const FlashModel&) = delete;
    FlashModel& operator=(const FlashModel&) = delete;

    // From now on keeps the whole flash in the file at `path` (created or overwritten) through a
    // shared mapping, so the file holds the current content however the process ends. The file
    // is locked for as long as this model keeps it: a file another model keeps (in this process
    // or another) is refused before it is touched. Its room is reserved at once, so a file system
    // without room refuses it instead of failing a later write into the mapping. Returns 0 or the
    // system's error code; on failure the flash stays where it was.
    std::int32_t keepInFile(const std::string& path);

    // Whether [address, address + length) lies inside the flash.
    static bool contains(std::uint32_t address, std::uint32_t length);

    // Programs bytes as the adapter does: each bit can only go from 1 to 0.
    void program(std::uint32_t address, const std::uint8_t* data, std::uint32_t length);

    // Sets bytes to exactly these values, as the adapter's maker does before delivery.
    void load(std::uint32_t address, const std::uint8_t* data, std::uint32_t length);

    void read(std::uint32_t address, std::uint8_t* out, std::uint32_t length) const;
    std::vector<std::uint8_t> read(std::uint32_t address, std::uint32_t length) const;

    // Erases one sector to 0xFF. Returns false for a sector number the flash does not have.
    bool eraseSector(std::uint8_t sector);

    // Whether the sector overlaps [address, address + length).
    static bool sectorOverlaps(std::uint8_t sector, std::uint32_t address, std::uint32_t length);

  private:
    std::uint8_t* at(std::uint32_t address) const { return bytes_ + (address - kFlashBase); }

    std::vector<std::uint8_t> memory_;
    std::uint8_t* bytes_ = nullptr;  // memory_ or the file mapping
    void* mapping_ = nullptr;
    std::intptr_t file_ = -1;  // the mapped file (a descriptor or a HANDLE), open for its lock
};

}  // namespace tarvik::sim
