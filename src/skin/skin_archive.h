#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// A zip archive held in memory: the skin archive with the layouts, the pictures and the firmware.
// Entries may be stored or deflated; it reads them with minizip, which needs nothing but zlib.
//
// Entry names are looked up without regard to letter case, and "\" and "/" are the same
// separator ("button\BT_CLOSE.png" finds "button/BT_CLOSE.png"). A damaged entry reads as nothing:
// a read hands out either the whole entry or no bytes at all.
//
// Free of Qt on purpose, so that code below the kit (the firmware) can read an entry too.
// Reads are serialised inside; any thread may read.
namespace tarvik::kit {

class SkinArchive {
public:
    // Copies `bytes` and opens them as a zip archive. Returns nullptr when they are not one, or
    // when there is no memory for the copy.
    static std::unique_ptr<SkinArchive> open(std::span<const std::uint8_t> bytes);

    ~SkinArchive();
    SkinArchive(const SkinArchive&) = delete;
    SkinArchive& operator=(const SkinArchive&) = delete;

    // The entry's bytes, or nothing when there is no such entry or it cannot be read whole.
    std::optional<std::vector<std::uint8_t>> read(std::string_view name) const;

    bool contains(std::string_view name) const;

    // The entry's size as the archive records it, or nothing when there is no such entry. Known
    // before the entry is read, so also for an entry that then turns out damaged.
    std::optional<std::uint64_t> size(std::string_view name) const;

private:
    struct Impl;
    explicit SkinArchive(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    mutable std::mutex mutex_;
};

}  // namespace tarvik::kit
