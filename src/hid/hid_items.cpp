/*
 * Decodes one report descriptor item at a given position and reads its data as a signed number;
 * adding the item's size to its offset gives the position of the next.
 */
#include "hid/hid_items.h"

#include <algorithm>

namespace tarvik::hid {

bool ReadItem(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t end, Item* item) {
    end = std::min(end, bytes.size());
    if (at >= end) return false;
    const std::uint8_t prefix = bytes[at];
    *item = Item{};
    item->offset = at;
    if (prefix == kLongItemPrefix) {
        if (end - at < 3) return false;
        item->type = ItemType::Long;
        item->dataSize = bytes[at + 1];
        item->tag = bytes[at + 2];
        item->size = 3 + item->dataSize;
        return item->size <= end - at;
    }
    static constexpr std::size_t kSizes[] = {0, 1, 2, 4};
    // Size code 3 means four bytes, not three: prefix 0x27 gives 4 data bytes, type 1 (Global) and
    // tag 2.
    item->dataSize = kSizes[prefix & 3];
    item->size = 1 + item->dataSize;
    item->type = static_cast<ItemType>((prefix >> 2) & 3);
    item->tag = prefix >> 4;
    if (item->size > end - at) return false;
    for (std::size_t i = 0; i < item->dataSize; ++i) {
        item->data |= std::uint32_t{bytes[at + 1 + i]} << (8 * i);
    }
    return true;
}

std::int32_t SignedData(const Item& item) {
    switch (item.dataSize) {
        case 1:
            // The cast extends the sign: data 0xFF gives -1 at size 1 but 255 at size 2.
            return static_cast<std::int8_t>(item.data);
        case 2:
            return static_cast<std::int16_t>(item.data);
        default:
            return static_cast<std::int32_t>(item.data);
    }
}

}  // namespace tarvik::hid
