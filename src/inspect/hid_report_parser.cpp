#include "inspect/hid_report_parser.h"

#include <cstdio>
#include <string>

#include "inspect/hid_usage_names.h"

namespace tarvik::inspect {
namespace {

// Item types and the tags of each (HID 1.11, sections 6.2.2.4 to 6.2.2.8).
enum ItemType : std::uint8_t { kMain = 0, kGlobal = 1, kLocal = 2, kReserved = 3 };
constexpr std::uint8_t kLongItemPrefix = 0xFE;

enum MainTag : std::uint8_t {
    kInput = 0x8,
    kOutput = 0x9,
    kCollection = 0xA,
    kFeature = 0xB,
    kEndCollection = 0xC,
};
enum GlobalTag : std::uint8_t {
    kUsagePage = 0x0,
    kUnitExponent = 0x5,
    kUnit = 0x6,
    kReportId = 0x8,
    kPush = 0xA,
    kPop = 0xB,
};
enum LocalTag : std::uint8_t {
    kUsage = 0x0,
    kUsageMinimum = 0x1,
    kUsageMaximum = 0x2,
    kDelimiter = 0xA,
};

constexpr const char* kGlobalTags[] = {
    "Usage Page",
    "Logical Minimum",
    "Logical Maximum",
    "Physical Minimum",
    "Physical Maximum",
    "Unit Exponent",
    "Unit",
    "Report Size",
    "Report ID",
    "Report Count",
    "Push",
    "Pop",
};
// Local tag 6 is reserved.
constexpr const char* kLocalTags[] = {
    "Usage",
    "Usage Minimum",
    "Usage Maximum",
    "Designator Index",
    "Designator Minimum",
    "Designator Maximum",
    nullptr,
    "String Index",
    "String Minimum",
    "String Maximum",
    "Delimiter",
};

// The global state Push saves; deeper nesting than any real descriptor needs is refused.
constexpr std::size_t kPushLimit = 32;

std::string Format(const char* format, long long value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Hex(std::uint32_t value, std::size_t size) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", static_cast<int>(size * 2),
                  static_cast<unsigned>(value));
    return text;
}

std::int32_t SignExtend(std::uint32_t value, std::size_t size) {
    if (size == 1) return static_cast<std::int8_t>(value);
    if (size == 2) return static_cast<std::int16_t>(value);
    return static_cast<std::int32_t>(value);
}

// Input, Output and Feature: the first three properties always, the others when they differ from
// their default (HID 1.11, section 6.2.2.5).
std::string MainFlags(std::uint32_t flags, bool input) {
    std::string text = (flags & 0x001) ? "Constant" : "Data";
    text += (flags & 0x002) ? ", Variable" : ", Array";
    text += (flags & 0x004) ? ", Relative" : ", Absolute";
    if (flags & 0x008) text += ", Wrap";
    if (flags & 0x010) text += ", Non Linear";
    if (flags & 0x020) text += ", No Preferred";
    if (flags & 0x040) text += ", Null State";
    if (flags & 0x080) text += input ? ", reserved bit 7 set" : ", Volatile";
    if (flags & 0x100) text += ", Buffered Bytes";
    if (flags & ~0x1FFu) text += ", reserved bits " + Hex(flags & ~0x1FFu, 4);
    return text;
}

std::string CollectionName(std::uint32_t type) {
    static constexpr const char* kNames[] = {"Physical",      "Application", "Logical",
                                             "Report",        "Named Array", "Usage Switch",
                                             "Usage Modifier"};
    if (type < std::size(kNames)) return kNames[type];
    if (type >= 0x80 && type <= 0xFF) return "Vendor-defined";
    return "Reserved";
}

int Nibble(std::uint32_t value, int index) {
    const int n = static_cast<int>((value >> (4 * index)) & 0xF);
    return n >= 8 ? n - 16 : n;
}

// The unit system and the exponent of each base unit (HID 1.11, section 6.2.2.7).
std::string UnitMeaning(std::uint32_t unit) {
    const unsigned system = unit & 0xF;
    static constexpr const char* kSystems[] = {"None", "SI Linear", "SI Rotation", "English Linear",
                                               "English Rotation"};
    if (system == 0xF) return "vendor-defined";
    if (system >= std::size(kSystems)) return "reserved system " + Format("%lld", system);
    std::string text = kSystems[system];
    if (system == 0) return text;
    const bool si = system <= 2;
    const bool rotation = system == 2 || system == 4;
    const char* bases[] = {rotation ? (si ? "rad" : "deg") : (si ? "cm" : "in"),
                           si ? "g" : "slug",
                           "s",
                           si ? "K" : "F",
                           "A",
                           "cd"};
    bool first = true;
    for (int i = 0; i < 6; ++i) {
        const int exponent = Nibble(unit, i + 1);
        if (exponent == 0) continue;
        text += first ? ": " : " ";
        first = false;
        text += bases[i];
        if (exponent != 1) {
            // Appended in two steps: gcc 12 at -O3 warns falsely (-Wrestrict) about
            // "literal" + std::string.
            text += '^';
            text += Format("%lld", exponent);
        }
    }
    if (unit >> 28) text += ", reserved nibble set";
    return text;
}

// One item as it lies in the bytes.
struct RawItem {
    std::size_t offset = 0;
    std::size_t size = 0;  // the whole item, prefix included
    std::size_t dataSize = 0;
    std::uint32_t data = 0;
    bool isLong = false;
    ItemType type = kMain;
    std::uint8_t tag = 0;
};

// Reads the item at `q`; false when it does not fit before `end` or has the reserved type.
bool ReadItem(std::span<const std::uint8_t> bytes, std::size_t q, std::size_t end, RawItem* item) {
    const std::uint8_t prefix = bytes[q];
    item->offset = q;
    if (prefix == kLongItemPrefix) {
        if (q + 3 > end) return false;
        item->isLong = true;
        item->dataSize = bytes[q + 1];
        item->tag = bytes[q + 2];
        item->size = 3 + item->dataSize;
        return q + item->size <= end;
    }
    static constexpr std::size_t kSizes[] = {0, 1, 2, 4};
    item->isLong = false;
    item->dataSize = kSizes[prefix & 3];
    item->size = 1 + item->dataSize;
    item->type = static_cast<ItemType>((prefix >> 2) & 3);
    item->tag = prefix >> 4;
    if (item->type == kReserved || q + item->size > end) return false;
    item->data = 0;
    for (std::size_t i = 0; i < item->dataSize; ++i) {
        item->data |= std::uint32_t{bytes[q + 1 + i]} << (8 * i);
    }
    return true;
}

// The rules every report descriptor follows, applied item by item, and the state they need:
// the collection depth, the usage page with the pages Push saved, and whether a usage was named
// since the last main item. No text is made here, so that trying many positions stays cheap.
class ItemRules {
  public:
    // Takes the next item; false when it breaks a rule.
    bool take(const RawItem& item) {
        if (item.isLong) return true;
        switch (item.type) {
            case kMain:
                return takeMain(item);
            case kGlobal:
                return takeGlobal(item);
            case kLocal:
                return takeLocal(item);
            case kReserved:
                return false;
        }
        return false;
    }

    int depth() const { return depth_; }
    std::uint16_t usagePage() const { return usagePage_; }

  private:
    bool takeMain(const RawItem& item) {
        switch (item.tag) {
            case kInput:
            case kOutput:
            case kFeature:
                // Data items belong to a collection.
                if (depth_ == 0) return false;
                break;
            case kCollection:
                // A top-level collection is an application collection and names its usage.
                if (depth_ == 0 && (item.data != 1 || !usageSinceMain_)) return false;
                ++depth_;
                break;
            case kEndCollection:
                if (depth_ == 0) return false;
                --depth_;
                break;
            default:
                return false;
        }
        usageSinceMain_ = false;
        return true;
    }

    bool takeGlobal(const RawItem& item) {
        if (item.tag >= std::size(kGlobalTags)) return false;
        if (item.tag == kUsagePage) usagePage_ = static_cast<std::uint16_t>(item.data);
        if (item.tag == kPush) {
            if (pushed_ >= kPushLimit) return false;
            pageStack_[pushed_++] = usagePage_;
        }
        if (item.tag == kPop) {
            if (pushed_ == 0) return false;
            usagePage_ = pageStack_[--pushed_];
        }
        return true;
    }

    bool takeLocal(const RawItem& item) {
        if (item.tag >= std::size(kLocalTags) || kLocalTags[item.tag] == nullptr) return false;
        if (item.tag == kUsage || item.tag == kUsageMinimum || item.tag == kUsageMaximum) {
            usageSinceMain_ = true;
        }
        return true;
    }

    int depth_ = 0;
    std::uint16_t usagePage_ = 0;
    std::uint16_t pageStack_[kPushLimit] = {};
    std::size_t pushed_ = 0;
    bool usageSinceMain_ = false;
};

std::string UsageMeaning(const RawItem& raw, std::uint16_t currentPage) {
    // Four data bytes carry their own usage page in the upper half.
    const bool extended = raw.dataSize == 4;
    const auto page = extended ? static_cast<std::uint16_t>(raw.data >> 16) : currentPage;
    const auto id = static_cast<std::uint16_t>(raw.data);
    std::string name = UsageName(page, id);
    if (name.empty()) name = Hex(id, id > 0xFF ? 2 : 1);
    if (!extended) return name;
    const std::string pageName = UsagePageName(page);
    return (pageName.empty() ? Hex(page, 2) : pageName) + ": " + name;
}

// The item as the listing shows it. `page` is the usage page in force after the item.
HidItem Describe(const RawItem& raw, std::uint16_t page, int depth) {
    HidItem item;
    item.offset = raw.offset;
    item.size = raw.size;
    item.dataSize = raw.dataSize;
    item.data = raw.data;
    item.depth = depth;
    if (raw.isLong) {
        item.type = "Long";
        item.tag = "Long item";
        item.data = 0;
        item.shown = Hex(raw.tag, 1);
        item.meaning = "tag " + item.shown + ", " +
                       Format("%lld", static_cast<long long>(raw.dataSize)) + " data bytes";
        return item;
    }
    const std::size_t hexSize = raw.dataSize == 0 ? 1 : raw.dataSize;
    switch (raw.type) {
        case kMain:
            item.type = "Main";
            switch (raw.tag) {
                case kCollection:
                    item.tag = "Collection";
                    item.shown = Hex(raw.data, 1);
                    item.meaning = CollectionName(raw.data);
                    break;
                case kEndCollection:
                    item.tag = "End Collection";
                    break;
                default:
                    item.tag = raw.tag == kInput    ? "Input"
                               : raw.tag == kOutput ? "Output"
                                                    : "Feature";
                    item.shown = Hex(raw.data, hexSize);
                    item.meaning = MainFlags(raw.data, raw.tag == kInput);
                    break;
            }
            break;
        case kGlobal:
            item.type = "Global";
            item.tag = kGlobalTags[raw.tag];
            switch (raw.tag) {
                case kUsagePage:
                    item.shown = Hex(raw.data, raw.dataSize == 4 ? 4 : 2);
                    item.meaning = UsagePageName(page);
                    break;
                case kUnitExponent: {
                    const bool nibble = raw.dataSize >= 1 && raw.data <= 0xF;
                    const int exponent =
                        nibble ? Nibble(raw.data, 0) : SignExtend(raw.data, raw.dataSize);
                    item.shown = Format("%lld", exponent);
                    item.meaning = "10^" + item.shown;
                    break;
                }
                case kUnit:
                    item.shown = Hex(raw.data, hexSize);
                    item.meaning = UnitMeaning(raw.data);
                    break;
                case kReportId:
                    item.shown = Format("%lld", raw.data);
                    if (raw.data == 0) item.meaning = "reserved";
                    break;
                case kPush:
                case kPop:
                    break;
                default:
                    // Logical and physical extents are signed; sizes and counts are not.
                    item.shown = raw.tag >= 1 && raw.tag <= 4
                                     ? Format("%lld", SignExtend(raw.data, raw.dataSize))
                                     : Format("%lld", raw.data);
                    break;
            }
            break;
        case kLocal:
            item.type = "Local";
            item.tag = kLocalTags[raw.tag];
            if (raw.tag == kUsage || raw.tag == kUsageMinimum || raw.tag == kUsageMaximum) {
                item.shown = Hex(raw.data, raw.dataSize == 4 ? 4 : (raw.dataSize == 2 ? 2 : 1));
                item.meaning = UsageMeaning(raw, page);
            } else {
                item.shown = Format("%lld", raw.data);
                if (raw.tag == kDelimiter) {
                    item.meaning = raw.data == 1 ? "open set" : raw.data == 0 ? "close set" : "";
                }
            }
            break;
        case kReserved:
            break;
    }
    return item;
}

}  // namespace

std::size_t ReportDescriptorLength(std::span<const std::uint8_t> bytes, std::size_t offset,
                                   std::size_t limit, ReportExtent extent, std::size_t* budget) {
    if (offset >= bytes.size() || limit == 0) return 0;
    const std::size_t end = offset + std::min(limit, bytes.size() - offset);
    if (extent == ReportExtent::Exact && end - offset != limit) return 0;

    ItemRules rules;
    std::size_t q = offset;
    std::size_t lastWholeEnd = 0;
    while (q < end) {
        RawItem item;
        if (!ReadItem(bytes, q, end, &item) || !rules.take(item)) break;
        // Every byte examined counts against the budget; once it is spent, nothing is found.
        if (item.size > *budget) {
            *budget = 0;
            return 0;
        }
        *budget -= item.size;
        q += item.size;
        if (!item.isLong && item.type == kMain && item.tag == kEndCollection &&
            rules.depth() == 0) {
            lastWholeEnd = q;
        }
    }
    if (lastWholeEnd == 0) return 0;
    if (extent == ReportExtent::Exact) return q == end && lastWholeEnd == end ? limit : 0;
    return lastWholeEnd - offset;
}

std::vector<HidItem> ReportDescriptorItems(std::span<const std::uint8_t> bytes, std::size_t offset,
                                           std::size_t length) {
    std::vector<HidItem> items;
    ItemRules rules;
    const std::size_t end = offset + length;
    for (std::size_t q = offset; q < end;) {
        RawItem raw;
        if (!ReadItem(bytes, q, end, &raw)) break;
        const int depthBefore = rules.depth();
        rules.take(raw);
        // An End Collection stands at the depth of its Collection.
        items.push_back(Describe(raw, rules.usagePage(), std::min(depthBefore, rules.depth())));
        q += raw.size;
    }
    return items;
}

}  // namespace tarvik::inspect
