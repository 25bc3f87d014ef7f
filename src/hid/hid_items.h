#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The items of a HID report descriptor as they lie in the bytes (HID 1.11, section 6.2.2): a
// one-byte prefix with size, type and tag, then 0, 1, 2 or 4 data bytes; or a long item (prefix
// 0xFE, a data size and a tag byte, then the data).
namespace tarvik::hid {

enum class ItemType : std::uint8_t { Main = 0, Global = 1, Local = 2, Reserved = 3, Long = 4 };

namespace main_tag {
inline constexpr std::uint8_t kInput = 0x8;
inline constexpr std::uint8_t kOutput = 0x9;
inline constexpr std::uint8_t kCollection = 0xA;
inline constexpr std::uint8_t kFeature = 0xB;
inline constexpr std::uint8_t kEndCollection = 0xC;
}  // namespace main_tag

namespace global_tag {
inline constexpr std::uint8_t kUsagePage = 0x0;
inline constexpr std::uint8_t kLogicalMinimum = 0x1;
inline constexpr std::uint8_t kLogicalMaximum = 0x2;
inline constexpr std::uint8_t kPhysicalMinimum = 0x3;
inline constexpr std::uint8_t kPhysicalMaximum = 0x4;
inline constexpr std::uint8_t kUnitExponent = 0x5;
inline constexpr std::uint8_t kUnit = 0x6;
inline constexpr std::uint8_t kReportSize = 0x7;
inline constexpr std::uint8_t kReportId = 0x8;
inline constexpr std::uint8_t kReportCount = 0x9;
inline constexpr std::uint8_t kPush = 0xA;
inline constexpr std::uint8_t kPop = 0xB;
}  // namespace global_tag

namespace local_tag {
inline constexpr std::uint8_t kUsage = 0x0;
inline constexpr std::uint8_t kUsageMinimum = 0x1;
inline constexpr std::uint8_t kUsageMaximum = 0x2;
inline constexpr std::uint8_t kDelimiter = 0xA;
}  // namespace local_tag

inline constexpr std::uint8_t kLongItemPrefix = 0xFE;

struct Item {
    std::size_t offset = 0;    // of the prefix
    std::size_t size = 0;      // the whole item, prefix included
    std::size_t dataSize = 0;  // bytes of data
    std::uint32_t data = 0;    // short items: the data, little-endian; long items: 0
    ItemType type = ItemType::Main;
    std::uint8_t tag = 0;  // long items: the tag byte
};

// Reads the item at `at`; false when it does not fit before `end` (or the bytes' end). The
// reserved type is read like the others: what it means is the caller's choice.
bool ReadItem(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t end, Item* item);

// The data as a signed number of its size (two's complement), as the kernel reads a minimum.
std::int32_t SignedData(const Item& item);

// Whether the item is the short item of this type and tag.
inline bool Is(const Item& item, ItemType type, std::uint8_t tag) {
    return item.type == type && item.tag == tag;
}

}  // namespace tarvik::hid
