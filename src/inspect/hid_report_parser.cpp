/*
 * Reads HID report descriptors in two ways that share hid::ReadItem and KnownTag. The quick way,
 * ItemRules, only answers whether the next item may follow; ReportDescriptorLength and
 * PlausibleReportStart use it to judge whether bytes form a descriptor. The full way, Walker,
 * carries on after most broken rules, tracks global and local state, records findings and hands
 * each item to Describe for its text. A changed rule may therefore need a change in both. Offsets
 * count from the start of the bytes passed in, not from the start of the descriptor.
 */
#include "inspect/hid_report_parser.h"

#include <cstdio>
#include <string>

#include "hid/hid_items.h"
#include "inspect/counted.h"
#include "inspect/usb_names.h"

namespace tarvik::inspect {
namespace {

using hid::ItemType;
using RawItem = hid::Item;
namespace main_tag = hid::main_tag;
namespace global_tag = hid::global_tag;
namespace local_tag = hid::local_tag;

// Indexed by the tag number, so the order is fixed. KnownTag takes its upper bound from the size
// of this table: adding a name also makes its tag known.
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

// The value is passed on as a long long, so the format has to use %lld; anything narrower would
// mismatch the argument.
std::string Format(const char* format, long long value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The size counts bytes, two digits each, and is a minimum: Hex(5, 2) gives 0x0005, while
// Hex(0x1FF, 1) still shows all three digits.
std::string Hex(std::uint32_t value, std::size_t size) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", static_cast<int>(size * 2),
                  static_cast<unsigned>(value));
    return text;
}

// Input, Output and Feature: the first three properties always, the others when they differ from
// their default (HID 1.11, section 6.2.2.5).
std::string MainFlags(std::uint32_t flags, bool input) {
    // Each of the first three bits chooses between two words, so flags of 0x42 give "Data,
    // Variable, Absolute, Null State".
    std::string text = (flags & 0x001) ? "Constant" : "Data";
    text += (flags & 0x002) ? ", Variable" : ", Array";
    text += (flags & 0x004) ? ", Relative" : ", Absolute";
    if (flags & 0x008) text += ", Wrap";
    if (flags & 0x010) text += ", Non Linear";
    if (flags & 0x020) text += ", No Preferred";
    if (flags & 0x040) text += ", Null State";
    // Bit 7 means Volatile for Output and Feature only; for Input it is reserved, which is why the
    // caller says which kind it has.
    if (flags & 0x080) text += input ? ", reserved bit 7 set" : ", Volatile";
    if (flags & 0x100) text += ", Buffered Bytes";
    if (flags & ~0x1FFu) text += ", reserved bits " + Hex(flags & ~0x1FFu, 4);
    return text;
}

std::string CollectionName(std::uint32_t type) {
    static constexpr const char* kNames[] = {"Physical",      "Application", "Logical",
                                             "Report",        "Named Array", "Usage Switch",
                                             "Usage Modifier"};
    // Values 0 to 6 index the table, 0x80 to 0xFF belong to vendors, and both 7 to 0x7F and
    // anything above 0xFF fall through to reserved.
    if (type < std::size(kNames)) return kNames[type];
    if (type >= 0x80 && type <= 0xFF) return "Vendor-defined";
    return "Reserved";
}

// Reads one four-bit two's complement number, counted from the low end, in the range -8 to 7: 0xE
// is 14, which gives 14 - 16 = -2.
int Nibble(std::uint32_t value, int index) {
    const int n = static_cast<int>((value >> (4 * index)) & 0xF);
    return n >= 8 ? n - 16 : n;
}

// The unit system and the exponent of each base unit (HID 1.11, section 6.2.2.7).
std::string UnitMeaning(std::uint32_t unit) {
    // The lowest nibble picks the system and the next six are exponents. For 0xE121 the system is
    // 1, then come 2, 1 and 0xE, which give "SI Linear: cm^2 g s^-2".
    const unsigned system = unit & 0xF;
    static constexpr const char* kSystems[] = {"None", "SI Linear", "SI Rotation", "English Linear",
                                               "English Rotation"};
    // Tested before the table bound, since 0xF lies past the table as well and would otherwise be
    // called reserved.
    if (system == 0xF) return "vendor-defined";
    if (system >= std::size(kSystems)) return "reserved system " + Format("%lld", system);
    std::string text = kSystems[system];
    if (system == 0) return text;
    const bool si = system <= 2;
    const bool rotation = system == 2 || system == 4;
    // The order matches the nibbles: bases[i] belongs to nibble i + 1, with length or angle first,
    // then mass, time, temperature, current and luminous intensity.
    const char* bases[] = {rotation ? (si ? "rad" : "deg") : (si ? "cm" : "in"),
                           si ? "g" : "slug",
                           "s",
                           si ? "K" : "F",
                           "A",
                           "cd"};
    bool first = true;
    for (int i = 0; i < 6; ++i) {
        const int exponent = Nibble(unit, i + 1);
        // An exponent of 0 means the base unit takes no part; an exponent of 1 is shown by the
        // bare unit name.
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
    // The top nibble stands for no base unit, and the loop above stops before it.
    if (unit >> 28) text += ", reserved nibble set";
    return text;
}

// Both walks ask this before they use an item. Describe indexes the name tables by tag without a
// test of its own and relies on the answer.
bool KnownTag(const RawItem& item) {
    switch (item.type) {
        case ItemType::Main:
            // The main tags form one unbroken run from Input to End Collection, so two comparisons
            // cover them.
            return item.tag >= main_tag::kInput && item.tag <= main_tag::kEndCollection;
        case ItemType::Global:
            return item.tag < std::size(kGlobalTags);
        case ItemType::Local:
            return item.tag < std::size(kLocalTags) && kLocalTags[item.tag] != nullptr;
        case ItemType::Long:
            return true;
        case ItemType::Reserved:
            return false;
    }
    return false;
}

// The rules every report descriptor follows, applied item by item, and the state they need:
// the collection depth, the usage page with the pages Push saved, and whether a usage was named
// since the last main item. No text is made here, so that trying many positions stays cheap.
class ItemRules {
  public:
    // Takes the next item; false when it breaks a rule.
    bool take(const RawItem& item) {
        if (!KnownTag(item)) return false;
        switch (item.type) {
            case ItemType::Main:
                return takeMain(item);
            case ItemType::Global:
                return takeGlobal(item);
            case ItemType::Local:
                // Usage, Usage Minimum and Usage Maximum are the lowest three local tags; any of
                // them names a usage for the next main item.
                if (item.tag <= local_tag::kUsageMaximum) usageSinceMain_ = true;
                return true;
            case ItemType::Long:
                return true;
            case ItemType::Reserved:
                return false;
        }
        return false;
    }

    // A depth of 0 right after an End Collection tells the caller that a top-level collection has
    // just closed.
    int depth() const { return depth_; }

  private:
    bool takeMain(const RawItem& item) {
        switch (item.tag) {
            // Type 1 is Application. The bytes 05 01 09 06 A1 01 pass, as 09 06 names a usage
            // first; without that pair the collection is refused. Nested collections may have any
            // type and need no usage.
            case main_tag::kCollection:
                // A top-level collection is an application collection and names its usage.
                if (depth_ == 0 && (item.data != 1 || !usageSinceMain_)) return false;
                ++depth_;
                break;
            case main_tag::kEndCollection:
                if (depth_ == 0) return false;
                --depth_;
                break;
            default:
                // Data items belong to a collection.
                if (depth_ == 0) return false;
                break;
        }
        // Local items last only up to the next main item, so each accepted one, a collection
        // included, clears the mark.
        usageSinceMain_ = false;
        return true;
    }

    // Only the number of saved states is kept here, not their values. The 33rd Push without a Pop
    // between is refused, and so is a Pop with nothing saved.
    bool takeGlobal(const RawItem& item) {
        if (item.tag == global_tag::kPush) {
            if (pushed_ >= kPushLimit) return false;
            ++pushed_;
        }
        if (item.tag == global_tag::kPop) {
            if (pushed_ == 0) return false;
            --pushed_;
        }
        return true;
    }

    int depth_ = 0;
    std::size_t pushed_ = 0;
    bool usageSinceMain_ = false;
};

// The global state of the walk that names and checks items (HID 1.11, section 6.2.2.7), saved
// by Push and restored by Pop.
struct Globals {
    std::uint16_t usagePage = 0;
    // 64 bits hold both readings of a four-byte value: 0xFFFFFFFF may be -1 or 4294967295.
    std::int64_t logicalMinimum = 0;
    std::int64_t logicalMaximum = 0;
    // Offset of the item that set the maximum, so that a range finding can point at it. It sits in
    // this struct so that Push and Pop save and restore it with the value.
    std::size_t logicalMaximumAt = 0;
    std::int64_t physicalMinimum = 0;
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    // 0 stands for no report ID, as 0 is not a valid one.
    std::uint32_t reportId = 0;
};

// The kernel's limits (drivers/hid/hid-core.c): a field of at most 256 bits per value and at
// most 12,288 usages to a report.
constexpr std::uint32_t kLargestReportSize = 256;
constexpr std::uint32_t kLargestReportCount = 12288;

std::string UsageMeaning(const RawItem& raw, std::uint16_t currentPage) {
    // Four data bytes carry their own usage page in the upper half.
    const bool extended = raw.dataSize == 4;
    const auto page = extended ? static_cast<std::uint16_t>(raw.data >> 16) : currentPage;
    // The cast keeps the lower half: data of 0x00010006 is usage 0x0006 on page 0x0001, whatever
    // page is in force.
    const auto id = static_cast<std::uint16_t>(raw.data);
    std::string name = UsageName(page, id);
    // A usage without a known name is shown as a number, with two digits up to 0xFF and four
    // above.
    if (name.empty()) name = Hex(id, id > 0xFF ? 2 : 1);
    if (!extended) return name;
    const std::string pageName = UsagePageName(page);
    return (pageName.empty() ? Hex(page, 2) : pageName) + ": " + name;
}

// The item as the listing shows it. `globals` is the state in force after the item.
HidItem Describe(const RawItem& raw, const Globals& globals, int depth) {
    HidItem item;
    item.offset = raw.offset;
    item.size = raw.size;
    item.dataSize = raw.dataSize;
    item.data = raw.data;
    item.depth = depth;
    // A long item's tag is a free byte and not an index into the name tables, so it is described
    // here, ahead of the lookups. Its data is reported as 0 and only its size is shown.
    if (raw.type == ItemType::Long) {
        item.type = "Long";
        item.tag = "Long item";
        item.data = 0;
        item.shown = Hex(raw.tag, 1);
        item.meaning = "tag " + item.shown + ", " +
                       Format("%lld", static_cast<long long>(raw.dataSize)) + " data bytes";
        return item;
    }
    // An item without data bytes counts as 0; a width of one byte shows it as 0x00.
    const std::size_t hexSize = raw.dataSize == 0 ? 1 : raw.dataSize;
    switch (raw.type) {
        case ItemType::Main:
            item.type = "Main";
            switch (raw.tag) {
                case main_tag::kCollection:
                    item.tag = "Collection";
                    item.shown = Hex(raw.data, 1);
                    item.meaning = CollectionName(raw.data);
                    break;
                case main_tag::kEndCollection:
                    item.tag = "End Collection";
                    if (raw.dataSize > 0) item.shown = Hex(raw.data, hexSize);
                    break;
                default:
                    item.tag = raw.tag == main_tag::kInput    ? "Input"
                               : raw.tag == main_tag::kOutput ? "Output"
                                                              : "Feature";
                    item.shown = Hex(raw.data, hexSize);
                    item.meaning = MainFlags(raw.data, raw.tag == main_tag::kInput);
                    break;
            }
            break;
        case ItemType::Global:
            item.type = "Global";
            item.tag = kGlobalTags[raw.tag];
            switch (raw.tag) {
                case global_tag::kUsagePage:
                    item.shown = Hex(raw.data, raw.dataSize == 4 ? 4 : 2);
                    // The name is looked up from the state and not from the item, which works
                    // because the walker applies the item before describing it.
                    item.meaning = UsagePageName(globals.usagePage);
                    break;
                case global_tag::kUnitExponent: {
                    // One byte whose high nibble is clear is a signed nibble (0x0D is -3), as
                    // the HID tables write it; otherwise the signed number of its size.
                    const bool nibble = raw.dataSize >= 1 && raw.data <= 0xF;
                    const int exponent =
                        nibble ? Nibble(raw.data, 0) : hid::SignedData(raw);
                    item.shown = Format("%lld", exponent);
                    item.meaning = "10^" + item.shown;
                    break;
                }
                case global_tag::kUnit:
                    item.shown = Hex(raw.data, hexSize);
                    item.meaning = UnitMeaning(raw.data);
                    break;
                case global_tag::kReportId:
                    item.shown = Format("%lld", raw.data);
                    if (raw.data == 0) item.meaning = "reserved";
                    break;
                case global_tag::kPush:
                case global_tag::kPop:
                    break;
                case global_tag::kLogicalMinimum:
                case global_tag::kPhysicalMinimum:
                    // Minimums are read as signed in every case; it is their sign that decides how
                    // the maximums are read.
                    item.shown = Format("%lld", hid::SignedData(raw));
                    break;
                case global_tag::kLogicalMaximum:
                case global_tag::kPhysicalMaximum: {
                    // A maximum is signed only when its minimum is negative, as the kernel reads
                    // it; where the two readings differ, the listing says which one holds.
                    const std::int64_t minimum = raw.tag == global_tag::kLogicalMaximum
                                                     ? globals.logicalMinimum
                                                     : globals.physicalMinimum;
                    // The minimum has to come before the maximum in the descriptor for its sign to
                    // count here.
                    const bool isSigned = minimum < 0;
                    const std::int64_t value =
                        isSigned ? std::int64_t{hid::SignedData(raw)} : std::int64_t{raw.data};
                    item.shown = Format("%lld", value);
                    // The two readings differ only when the top bit of the data is set. After 15
                    // 00, the item 25 FF shows 255 with the remark "unsigned"; 26 FF 00 is 255
                    // either way and gets no remark.
                    if (hid::SignedData(raw) != static_cast<std::int64_t>(raw.data)) {
                        const char* which =
                            raw.tag == global_tag::kLogicalMaximum ? "Logical" : "Physical";
                        item.meaning =
                            item.shown + (isSigned ? ", signed: " : ", unsigned: ") + which +
                            " Minimum is " + (isSigned ? "negative" : "not negative");
                    }
                    break;
                }
                default:
                    item.shown = Format("%lld", raw.data);
                    break;
            }
            break;
        case ItemType::Local:
            item.type = "Local";
            item.tag = kLocalTags[raw.tag];
            if (raw.tag <= local_tag::kUsageMaximum) {
                // The width follows the data size, so a four-byte usage shows its page half as
                // well.
                item.shown = Hex(raw.data, raw.dataSize == 4 ? 4 : (raw.dataSize == 2 ? 2 : 1));
                item.meaning = UsageMeaning(raw, globals.usagePage);
            } else {
                item.shown = Format("%lld", raw.data);
                if (raw.tag == local_tag::kDelimiter) {
                    item.meaning = raw.data == 1 ? "open set" : raw.data == 0 ? "close set" : "";
                }
            }
            break;
        case ItemType::Long:
        case ItemType::Reserved:
            break;
    }
    return item;
}

// Walks a report descriptor with the host's whole state, item by item, naming each item and
// checking it as the kernel's HID parser and the HID rules do.
class Walker {
  public:
    // The range from offset to offset + length has to lie inside `bytes`. The bytes and the
    // findings list belong to the caller and must outlive the walker; a null list means findings
    // are not wanted.
    Walker(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t length,
           std::vector<Finding>* findings)
        : bytes_(bytes), offset_(offset), end_(offset + length), findings_(findings) {}

    ReportDecoding run() {
        ReportDecoding out;
        std::size_t q = offset_;
        // Each turn reads an item, refuses what cannot be named, applies the item to the state and
        // then describes it. The three refusals end the walk, because past them the meaning or the
        // position of what follows is unknown.
        while (q < end_) {
            RawItem raw;
            if (!hid::ReadItem(bytes_, q, end_, &raw)) {
                stop(&out, q, "item-truncated",
                     "item at " + Hex(q, 2) + " is cut short: the descriptor ends " +
                         Counted(end_ - q, "byte") + " after its prefix " + Hex(bytes_[q], 1));
                break;
            }
            // Asked before KnownTag, which refuses reserved types too and would lead to the
            // message about an unknown tag.
            if (raw.type == ItemType::Reserved) {
                stop(&out, q, "item-reserved-type",
                     "item " + Hex(bytes_[q], 1) + " has the reserved type 3");
                break;
            }
            if (!KnownTag(raw)) {
                stop(&out, q, "item-unknown-tag",
                     std::string("unknown ") + (raw.type == ItemType::Main     ? "main"
                                                : raw.type == ItemType::Global ? "global"
                                                                               : "local") +
                         " item tag " + Format("%lld", raw.tag) + " (prefix " +
                         Hex(bytes_[q], 1) + ")");
                break;
            }
            // The smaller depth puts Collection and its End Collection on the same level: going in
            // is 0 then 1, coming out 1 then 0, and both are listed at 0 with the items between at
            // 1.
            const int depthBefore = depth_;
            // Must run before Describe, which expects the state in force after the item.
            take(raw);
            out.items.push_back(Describe(raw, globals_, std::min(depthBefore, depth_)));
            q += raw.size;
        }
        // These closing checks also run when the walk stopped early, so a descriptor cut short
        // inside a collection gets both findings. The fault keeps the first message.
        if (depth_ > 0) {
            add(Severity::Error, "collection-open", openCollectionAt_, 1,
                Counted(static_cast<std::size_t>(depth_), "collection") +
                    " left open at the end of the descriptor");
            if (out.fault.empty()) out.fault = "a collection is left open at its end";
        }
        if (!stack_.empty()) {
            add(Severity::Warning, "push-without-pop", lastPushAt_, 1,
                "Push without Pop: " + Counted(stack_.size(), "global state") +
                    " still pushed at the end");
        }
        if (delimiterOpen_) {
            add(Severity::Error, "delimiter-open", delimiterAt_, 2,
                "Delimiter set left open at the end");
        }
        // After an early stop this is the offset of the item that could not be taken.
        out.decodedUpTo = q;
        return out;
    }

  private:
    // Records why the walk ends and marks everything from the item to the end of the descriptor.
    // It does not leave the loop itself; the caller has to break. The message is copied to the
    // fault before it is moved into the finding.
    void stop(ReportDecoding* out, std::size_t at, const char* check, std::string message) {
        if (out->fault.empty()) out->fault = message;
        add(Severity::Error, check, at, end_ - at, std::move(message));
    }

    void add(Severity severity, const char* check, std::size_t offset, std::size_t length,
             std::string message) {
        // Callers that want only the items pass no list; the walk and its state are the same
        // either way.
        if (findings_ == nullptr) return;
        findings_->push_back(Finding{severity, check, offset, length, std::move(message)});
    }

    void take(const RawItem& raw) {
        switch (raw.type) {
            case ItemType::Main:
                takeMain(raw);
                break;
            case ItemType::Global:
                takeGlobal(raw);
                break;
            case ItemType::Local:
                takeLocal(raw);
                break;
            case ItemType::Long:
                add(Severity::Note, "long-item", raw.offset, raw.size,
                    "long item (tag " + Hex(raw.tag, 1) + "): the kernel ignores it");
                break;
            case ItemType::Reserved:
                break;
        }
    }

    void takeMain(const RawItem& raw) {
        switch (raw.tag) {
            case main_tag::kCollection:
                // Only the outermost collection is remembered, so a collection left open is
                // reported at the top-level one, however deep the nesting was.
                if (depth_ == 0) openCollectionAt_ = raw.offset;
                ++depth_;
                break;
            case main_tag::kEndCollection:
                if (raw.dataSize > 0) {
                    add(Severity::Warning, "end-collection-data", raw.offset, raw.size,
                        "End Collection carries " + Counted(raw.dataSize, "data byte") +
                            ", it should have none");
                }
                // Unlike ItemRules, which refuses such an item, the walk reports it and goes on.
                // The depth stays at 0 and never turns negative.
                if (depth_ == 0) {
                    add(Severity::Error, "collection-unbalanced", raw.offset, raw.size,
                        "End Collection without a Collection");
                } else {
                    --depth_;
                }
                break;
            default:
                dataItem(raw);
                break;
        }
        // Cleared after dataItem has looked at the count, since the usages belong to this main
        // item and to none after it.
        usages_ = 0;
        usageRangeOpen_ = false;
    }

    void dataItem(const RawItem& raw) {
        // Set for constant items too, because padding also takes up room in a report that has no
        // ID.
        sawDataItem_ = true;
        const char* name = raw.tag == main_tag::kInput    ? "Input"
                           : raw.tag == main_tag::kOutput ? "Output"
                                                          : "Feature";
        if (depth_ == 0) {
            add(Severity::Warning, "main-outside-collection", raw.offset, raw.size,
                std::string(name) + " item outside any collection");
        }
        // Reached when an ID was seen but none is in force, for example with Push, Report ID 1,
        // Pop, Input: Pop brings back the ID of 0. Reported once per descriptor.
        if (numbered_ && globals_.reportId == 0 && !reportedUnnumbered_) {
            reportedUnnumbered_ = true;
            add(Severity::Error, "report-id-missing", raw.offset, raw.size,
                std::string(name) + " item before the first Report ID of a descriptor that "
                                    "numbers its reports");
        }
        if (globals_.reportSize == 0) {
            add(Severity::Warning, "report-size-zero", raw.offset, raw.size,
                std::string(name) + " item with Report Size 0");
        }
        if (globals_.reportCount == 0) {
            add(Severity::Warning, "report-count-zero", raw.offset, raw.size,
                std::string(name) + " item with Report Count 0");
        }
        const bool constant = (raw.data & 1) != 0;
        // Constant items are padding: their size and count still matter, but they need neither a
        // usage nor a valid range.
        if (constant) return;
        // The second test also records the range as reported, so it has to stay behind the
        // comparison; run first, it would mark ranges that are in order.
        if (globals_.logicalMaximum < globals_.logicalMinimum && !reportedRangeAt_(raw)) {
            add(Severity::Error, "logical-range", globals_.logicalMaximumAt, 1,
                "logical range invalid: Logical Minimum " +
                    Format("%lld", static_cast<long long>(globals_.logicalMinimum)) +
                    " above Logical Maximum " +
                    Format("%lld", static_cast<long long>(globals_.logicalMaximum)));
        }
        if (usages_ == 0) {
            add(Severity::Note, "main-without-usage", raw.offset, raw.size,
                std::string(name) + " item of data without a usage");
        }
    }

    // The range of one Logical Maximum is reported once, at the first data item it governs.
    bool reportedRangeAt_(const RawItem&) {
        // The offset is stored plus one so that 0 can mean "none reported yet"; a maximum at
        // offset 0 is stored as 1.
        if (reportedRangeOf_ == globals_.logicalMaximumAt + 1) return true;
        reportedRangeOf_ = globals_.logicalMaximumAt + 1;
        return false;
    }

    void takeGlobal(const RawItem& raw) {
        switch (raw.tag) {
            case global_tag::kUsagePage:
                // Only the low 16 bits are kept, the width of a usage page.
                globals_.usagePage = static_cast<std::uint16_t>(raw.data);
                if (raw.data == 0) {
                    add(Severity::Warning, "usage-page-zero", raw.offset, raw.size,
                        "Usage Page 0 is undefined");
                }
                break;
            case global_tag::kLogicalMinimum:
                globals_.logicalMinimum = hid::SignedData(raw);
                break;
            case global_tag::kLogicalMaximum:
                // Decided by the minimum in force now, and not revised if the minimum changes
                // later. After 15 81, which is -127, the item 25 FF gives -1; after 15 00 it gives
                // 255.
                globals_.logicalMaximum = globals_.logicalMinimum < 0
                                              ? std::int64_t{hid::SignedData(raw)}
                                              : std::int64_t{raw.data};
                globals_.logicalMaximumAt = raw.offset;
                break;
            case global_tag::kPhysicalMinimum:
                globals_.physicalMinimum = hid::SignedData(raw);
                break;
            case global_tag::kReportSize:
                globals_.reportSize = raw.data;
                // A value over the limit is reported and still stored, so later items are checked
                // against what the descriptor says.
                if (raw.data > kLargestReportSize) {
                    add(Severity::Error, "report-size-large", raw.offset, raw.size,
                        "invalid Report Size " + Format("%lld", raw.data) +
                            ": the kernel takes at most 256");
                }
                break;
            case global_tag::kReportCount:
                globals_.reportCount = raw.data;
                if (raw.data > kLargestReportCount) {
                    add(Severity::Error, "report-count-large", raw.offset, raw.size,
                        "invalid Report Count " + Format("%lld", raw.data) +
                            ": the kernel takes at most 12288 usages");
                }
                break;
            case global_tag::kReportId:
                globals_.reportId = raw.data;
                if (raw.data == 0 || raw.data > 255) {
                    add(Severity::Error, "report-id-invalid", raw.offset, raw.size,
                        "Report ID " + Format("%lld", raw.data) + " is invalid (1 to 255)");
                }
                // Only the first Report ID can trigger this, since the flag set below stays set
                // for the rest of the descriptor, across Pop as well.
                if (!numbered_ && sawDataItem_) {
                    add(Severity::Error, "report-id-missing", raw.offset, raw.size,
                        "Report ID after data items that have none");
                }
                numbered_ = true;
                break;
            case global_tag::kPush:
                // Copies the whole global state. Depth, usages, the open delimiter and the
                // numbering flag lie outside it, so Pop leaves them alone.
                stack_.push_back(globals_);
                lastPushAt_ = raw.offset;
                break;
            case global_tag::kPop:
                if (stack_.empty()) {
                    add(Severity::Error, "pop-without-push", raw.offset, raw.size,
                        "Pop without Push");
                } else {
                    globals_ = stack_.back();
                    stack_.pop_back();
                }
                break;
            default:
                break;
        }
    }

    void takeLocal(const RawItem& raw) {
        switch (raw.tag) {
            case local_tag::kUsage:
                // Counts local items rather than usages: a range adds two. Only whether the count
                // is zero is ever asked.
                ++usages_;
                break;
            case local_tag::kUsageMinimum:
                usageMinimum_ = raw.data;
                usageMinimumAt_ = raw.offset;
                usageRangeOpen_ = true;
                ++usages_;
                break;
            case local_tag::kUsageMaximum:
                // A four-byte maximum carries a usage page in its upper half, so it is left out of
                // this plain comparison. For 19 E7 29 E0 the finding covers both items: with the
                // minimum at 10 and the maximum at 12, that is 12 + 2 - 10 = 4 bytes.
                if (usageRangeOpen_ && raw.data < usageMinimum_ && raw.dataSize < 4) {
                    add(Severity::Error, "usage-range", usageMinimumAt_,
                        raw.offset + raw.size - usageMinimumAt_,
                        "Usage Minimum " + Hex(usageMinimum_, 2) + " above Usage Maximum " +
                            Hex(raw.data, 2));
                }
                ++usages_;
                break;
            case local_tag::kDelimiter:
                // Data of 1 opens a set and any other value closes it; one still open when the
                // walk ends is reported there.
                delimiterOpen_ = raw.data == 1;
                delimiterAt_ = raw.offset;
                break;
            default:
                break;
        }
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t offset_;
    std::size_t end_;
    std::vector<Finding>* findings_;
    Globals globals_;
    std::vector<Globals> stack_;
    int depth_ = 0;
    std::size_t openCollectionAt_ = 0;
    std::size_t lastPushAt_ = 0;
    std::size_t usages_ = 0;
    std::uint32_t usageMinimum_ = 0;
    std::size_t usageMinimumAt_ = 0;
    bool usageRangeOpen_ = false;
    bool delimiterOpen_ = false;
    std::size_t delimiterAt_ = 0;
    bool numbered_ = false;
    bool sawDataItem_ = false;
    bool reportedUnnumbered_ = false;
    // Offset of the last Logical Maximum reported, plus one; 0 before the first report.
    std::size_t reportedRangeOf_ = 0;
};

}  // namespace

// Gives the length of the descriptor at `offset`, or 0 if there is none. With Exact the whole
// limit has to be one well-formed descriptor; otherwise the longest run that ends with a closed
// top-level collection counts. The budget is shared through the pointer, must not be null, and
// shrinks with every item accepted.
std::size_t ReportDescriptorLength(std::span<const std::uint8_t> bytes, std::size_t offset,
                                   std::size_t limit, ReportExtent extent, std::size_t* budget) {
    if (offset >= bytes.size() || limit == 0) return 0;
    // The limit is cut to the bytes left before it is added, so a very large limit cannot overflow
    // the sum.
    const std::size_t end = offset + std::min(limit, bytes.size() - offset);
    if (extent == ReportExtent::Exact && end - offset != limit) return 0;

    ItemRules rules;
    std::size_t q = offset;
    std::size_t lastWholeEnd = 0;
    while (q < end) {
        RawItem item;
        // The first item that does not fit ends the search without discarding the collections
        // already closed.
        if (!hid::ReadItem(bytes, q, end, &item) || !rules.take(item)) break;
        // Every byte examined counts against the budget; once it is spent, nothing is found.
        if (item.size > *budget) {
            *budget = 0;
            return 0;
        }
        *budget -= item.size;
        q += item.size;
        // Several top-level collections in a row count as one descriptor. Starting at 100, with
        // collections closing at 165 and 190 and other bytes after them, the length is 190 - 100 =
        // 90.
        if (hid::Is(item, ItemType::Main, main_tag::kEndCollection) && rules.depth() == 0) {
            lastWholeEnd = q;
        }
    }
    if (lastWholeEnd == 0) return 0;
    // Trailing items, even valid ones, fail the exact case, because the last collection has to
    // close on the final byte.
    if (extent == ReportExtent::Exact) return q == end && lastWholeEnd == end ? limit : 0;
    return lastWholeEnd - offset;
}

bool PlausibleReportStart(std::span<const std::uint8_t> bytes, std::size_t offset,
                          std::size_t limit) {
    // The inner minimum keeps the subtraction from wrapping when the offset lies past the bytes;
    // the range is then empty and the answer false.
    const std::size_t end = offset + std::min(limit, bytes.size() - std::min(offset, bytes.size()));
    ItemRules rules;
    std::size_t q = offset;
    // The first three items (or all there are) read, have known tags and break no rule, and
    // the first is a global or local item: what a descriptor opens with.
    for (int i = 0; i < 3 && q < end; ++i) {
        RawItem item;
        // An unreadable first item rules the position out, while a later one may just be cut off
        // by the limit, so the items before it decide.
        if (!hid::ReadItem(bytes, q, end, &item)) return i > 0;
        if (i == 0 && item.type != ItemType::Global && item.type != ItemType::Local) return false;
        // The bytes 05 01 09 06 A1 01 pass all three rounds: a usage page, a usage and an
        // application collection.
        if (!rules.take(item)) return false;
        q += item.size;
    }
    // False only when the range was empty and no item was read.
    return q > offset;
}

ReportDecoding DecodeReportDescriptor(std::span<const std::uint8_t> bytes, std::size_t offset,
                                      std::size_t length, std::vector<Finding>* findings) {
    return Walker(bytes, offset, length, findings).run();
}

std::vector<HidItem> ReportDescriptorItems(std::span<const std::uint8_t> bytes, std::size_t offset,
                                           std::size_t length) {
    // When the walk stops early the list holds the items before that point; the fault text is
    // dropped here, so a caller that needs it has to use DecodeReportDescriptor.
    return DecodeReportDescriptor(bytes, offset, length, nullptr).items;
}

}  // namespace tarvik::inspect
