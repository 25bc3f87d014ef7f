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
        if (exponent != 1) text += "^" + Format("%lld", exponent);
    }
    if (unit >> 28) text += ", reserved nibble set";
    return text;
}

class Parser {
  public:
    Parser(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t end)
        : bytes_(bytes), q_(offset), end_(end) {}

    // Reads items until the end or the first item that breaks a rule. Returns whether it reached
    // the end without breaking one.
    bool run() {
        while (q_ < end_) {
            if (!item()) return false;
        }
        return true;
    }

    std::size_t position() const { return q_; }
    int depth() const { return depth_; }
    std::size_t lastWholeEnd() const { return lastWholeEnd_; }
    std::size_t lastWholeItems() const { return lastWholeItems_; }
    std::vector<HidItem>& items() { return items_; }

  private:
    std::uint32_t data(std::size_t at, std::size_t size) const {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i) value |= std::uint32_t{bytes_[at + i]} << (8 * i);
        return value;
    }

    bool item() {
        const std::uint8_t prefix = bytes_[q_];
        if (prefix == kLongItemPrefix) return longItem();
        static constexpr std::size_t kSizes[] = {0, 1, 2, 4};
        const std::size_t size = kSizes[prefix & 3];
        const auto type = static_cast<ItemType>((prefix >> 2) & 3);
        const std::uint8_t tag = prefix >> 4;
        if (q_ + 1 + size > end_) return false;

        HidItem item;
        item.offset = q_;
        item.size = 1 + size;
        item.dataSize = size;
        item.data = data(q_ + 1, size);
        item.depth = depth_;
        bool ok = false;
        switch (type) {
            case kMain:
                ok = mainItem(tag, item);
                break;
            case kGlobal:
                ok = globalItem(tag, item);
                break;
            case kLocal:
                ok = localItem(tag, item);
                break;
            case kReserved:
                ok = false;
                break;
        }
        if (!ok) return false;
        items_.push_back(std::move(item));
        q_ += 1 + size;
        if (type == kMain && tag == kEndCollection && depth_ == 0) {
            lastWholeEnd_ = q_;
            lastWholeItems_ = items_.size();
        }
        return true;
    }

    bool longItem() {
        if (q_ + 3 > end_) return false;
        const std::size_t size = bytes_[q_ + 1];
        if (q_ + 3 + size > end_) return false;
        HidItem item;
        item.offset = q_;
        item.size = 3 + size;
        item.type = "Long";
        item.tag = "Long item";
        item.dataSize = size;
        item.shown = Hex(bytes_[q_ + 2], 1);
        item.meaning = "tag " + item.shown + ", " + Format("%lld", static_cast<long long>(size)) +
                       " data bytes";
        item.depth = depth_;
        items_.push_back(std::move(item));
        q_ += 3 + size;
        return true;
    }

    bool mainItem(std::uint8_t tag, HidItem& item) {
        item.type = "Main";
        switch (tag) {
            case kInput:
            case kOutput:
            case kFeature:
                // Data items belong to a collection.
                if (depth_ == 0) return false;
                item.tag = tag == kInput ? "Input" : tag == kOutput ? "Output" : "Feature";
                item.shown = Hex(item.data, item.dataSize == 0 ? 1 : item.dataSize);
                item.meaning = MainFlags(item.data, tag == kInput);
                break;
            case kCollection:
                // A top-level collection is an application collection and names its usage.
                if (depth_ == 0 && (item.data != 1 || !usageSinceMain_)) return false;
                item.tag = "Collection";
                item.shown = Hex(item.data, 1);
                item.meaning = CollectionName(item.data);
                ++depth_;
                break;
            case kEndCollection:
                if (depth_ == 0) return false;
                item.tag = "End Collection";
                --depth_;
                item.depth = depth_;
                break;
            default:
                return false;
        }
        usageSinceMain_ = false;
        return true;
    }

    bool globalItem(std::uint8_t tag, HidItem& item) {
        if (tag >= std::size(kGlobalTags)) return false;
        item.type = "Global";
        item.tag = kGlobalTags[tag];
        switch (tag) {
            case kUsagePage:
                usagePage_ = static_cast<std::uint16_t>(item.data);
                item.shown = Hex(item.data, item.dataSize == 4 ? 4 : 2);
                item.meaning = UsagePageName(usagePage_);
                break;
            case kUnitExponent: {
                const bool nibble = item.dataSize >= 1 && item.data <= 0xF;
                const int exponent =
                    nibble ? Nibble(item.data, 0) : SignExtend(item.data, item.dataSize);
                item.shown = Format("%lld", exponent);
                item.meaning = "10^" + item.shown;
                break;
            }
            case kUnit:
                item.shown = Hex(item.data, item.dataSize == 0 ? 1 : item.dataSize);
                item.meaning = UnitMeaning(item.data);
                break;
            case kReportId:
                item.shown = Format("%lld", item.data);
                if (item.data == 0) item.meaning = "reserved";
                break;
            case kPush:
                if (pageStack_.size() >= kPushLimit) return false;
                pageStack_.push_back(usagePage_);
                break;
            case kPop:
                if (pageStack_.empty()) return false;
                usagePage_ = pageStack_.back();
                pageStack_.pop_back();
                break;
            default:
                // Logical and physical extents are signed; sizes and counts are not.
                if (tag >= 1 && tag <= 4) {
                    item.shown = Format("%lld", SignExtend(item.data, item.dataSize));
                } else {
                    item.shown = Format("%lld", item.data);
                }
                break;
        }
        return true;
    }

    bool localItem(std::uint8_t tag, HidItem& item) {
        if (tag >= std::size(kLocalTags) || kLocalTags[tag] == nullptr) return false;
        item.type = "Local";
        item.tag = kLocalTags[tag];
        switch (tag) {
            case kUsage:
            case kUsageMinimum:
            case kUsageMaximum: {
                usageSinceMain_ = true;
                // Four data bytes carry their own usage page in the upper half.
                const bool extended = item.dataSize == 4;
                const auto page =
                    extended ? static_cast<std::uint16_t>(item.data >> 16) : usagePage_;
                const auto id = static_cast<std::uint16_t>(item.data);
                item.shown = Hex(item.data, extended ? 4 : (item.dataSize == 2 ? 2 : 1));
                std::string name = UsageName(page, id);
                if (name.empty()) name = Hex(id, id > 0xFF ? 2 : 1);
                if (extended) {
                    const std::string pageName = UsagePageName(page);
                    name = (pageName.empty() ? Hex(page, 2) : pageName) + ": " + name;
                }
                item.meaning = name;
                break;
            }
            case kDelimiter:
                item.shown = Format("%lld", item.data);
                item.meaning = item.data == 1 ? "open set" : item.data == 0 ? "close set" : "";
                break;
            default:
                item.shown = Format("%lld", item.data);
                break;
        }
        return true;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t q_;
    std::size_t end_;
    std::vector<HidItem> items_;
    std::uint16_t usagePage_ = 0;
    std::vector<std::uint16_t> pageStack_;
    int depth_ = 0;
    bool usageSinceMain_ = false;
    std::size_t lastWholeEnd_ = 0;
    std::size_t lastWholeItems_ = 0;
};

}  // namespace

std::optional<ParsedReport> ParseReportDescriptor(std::span<const std::uint8_t> bytes,
                                                  std::size_t offset, std::size_t limit,
                                                  ReportExtent extent) {
    if (offset >= bytes.size() || limit == 0) return std::nullopt;
    const std::size_t end = offset + std::min(limit, bytes.size() - offset);
    if (extent == ReportExtent::Exact && end - offset != limit) return std::nullopt;

    Parser parser(bytes, offset, end);
    const bool whole = parser.run();
    if (parser.lastWholeEnd() == 0) return std::nullopt;
    ParsedReport parsed;
    if (extent == ReportExtent::Exact) {
        if (!whole || parser.lastWholeEnd() != end) return std::nullopt;
    }
    parsed.items = std::move(parser.items());
    parsed.items.resize(parser.lastWholeItems());
    parsed.length = parser.lastWholeEnd() - offset;
    return parsed;
}

}  // namespace tarvik::inspect
