#include "platform/hid_report_descriptor.h"

#include <vector>

namespace tarvik {
namespace {

// Item types and the tags this reader acts on (HID 1.11, 6.2.2).
constexpr std::uint8_t kTypeMain = 0;
constexpr std::uint8_t kTypeGlobal = 1;
constexpr std::uint8_t kTypeLocal = 2;

constexpr std::uint8_t kMainInput = 0x8;
constexpr std::uint8_t kMainOutput = 0x9;
constexpr std::uint8_t kMainCollection = 0xA;
constexpr std::uint8_t kMainEndCollection = 0xC;

constexpr std::uint8_t kGlobalUsagePage = 0x0;
constexpr std::uint8_t kGlobalReportSize = 0x7;
constexpr std::uint8_t kGlobalReportId = 0x8;
constexpr std::uint8_t kGlobalReportCount = 0x9;
constexpr std::uint8_t kGlobalPush = 0xA;
constexpr std::uint8_t kGlobalPop = 0xB;

constexpr std::uint8_t kLocalUsage = 0x0;

constexpr std::uint8_t kLongItemPrefix = 0xFE;

constexpr std::uint32_t kVendorUsagePageFirst = 0xFF00;
constexpr std::uint32_t kVendorUsagePageLast = 0xFFFF;
constexpr std::uint32_t kChannelReportBits = 64 * 8;

// The global state that Push and Pop save and restore.
struct Globals {
    std::uint32_t usagePage = 0;
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint8_t reportId = 0;
};

}  // namespace

std::optional<HidReportDescriptorSummary> SummarizeReportDescriptor(
    std::span<const std::uint8_t> descriptor) {
    HidReportDescriptorSummary summary;
    Globals globals;
    std::vector<Globals> pushed;
    // The page of an extended usage (a 4-byte Usage item names its own page) at the first
    // top-level collection takes precedence over the Usage Page item.
    std::optional<std::uint32_t> firstUsagePage;
    int depth = 0;
    bool sawTopLevel = false;

    std::size_t at = 0;
    while (at < descriptor.size()) {
        const std::uint8_t prefix = descriptor[at];
        if (prefix == kLongItemPrefix) {
            // A long item: data size, tag, then the data; it carries nothing this reader needs.
            if (at + 1 >= descriptor.size()) return std::nullopt;
            const std::size_t size = descriptor[at + 1];
            if (at + 3 + size > descriptor.size()) return std::nullopt;
            at += 3 + size;
            continue;
        }
        const std::size_t size = (prefix & 0x3) == 3 ? 4 : (prefix & 0x3);
        const std::uint8_t type = (prefix >> 2) & 0x3;
        const std::uint8_t tag = prefix >> 4;
        if (at + 1 + size > descriptor.size()) return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            value |= static_cast<std::uint32_t>(descriptor[at + 1 + i]) << (8 * i);
        }
        at += 1 + size;

        if (type == kTypeGlobal) {
            switch (tag) {
                case kGlobalUsagePage:
                    globals.usagePage = value;
                    break;
                case kGlobalReportSize:
                    globals.reportSize = value;
                    break;
                case kGlobalReportCount:
                    globals.reportCount = value;
                    break;
                case kGlobalReportId:
                    globals.reportId = static_cast<std::uint8_t>(value);
                    summary.numbered = true;
                    break;
                case kGlobalPush:
                    pushed.push_back(globals);
                    break;
                case kGlobalPop:
                    if (pushed.empty()) return std::nullopt;
                    globals = pushed.back();
                    pushed.pop_back();
                    break;
                default:
                    break;
            }
        } else if (type == kTypeLocal) {
            if (tag == kLocalUsage && size == 4 && depth == 0 && !sawTopLevel) {
                firstUsagePage = value >> 16;
            }
        } else if (type == kTypeMain) {
            switch (tag) {
                case kMainInput:
                case kMainOutput: {
                    // Counted in 64 bits: a descriptor may claim sizes no device could have.
                    const std::uint64_t bits =
                        std::uint64_t{globals.reportSize} * globals.reportCount;
                    HidReportLengths& lengths = summary.reports[globals.reportId];
                    std::uint32_t& total =
                        tag == kMainInput ? lengths.inputBits : lengths.outputBits;
                    const std::uint64_t sum = total + bits;
                    total = sum > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(sum);
                    break;
                }
                case kMainCollection:
                    if (depth == 0 && !sawTopLevel) {
                        summary.topLevelUsagePage = firstUsagePage.value_or(globals.usagePage);
                        sawTopLevel = true;
                    }
                    ++depth;
                    break;
                case kMainEndCollection:
                    if (depth == 0) return std::nullopt;
                    --depth;
                    break;
                default:
                    break;
            }
        }
    }
    if (depth != 0) return std::nullopt;
    return summary;
}

bool CarriesReportChannel(const HidReportDescriptorSummary& summary) {
    if (summary.topLevelUsagePage < kVendorUsagePageFirst ||
        summary.topLevelUsagePage > kVendorUsagePageLast) {
        return false;
    }
    for (const auto& [id, lengths] : summary.reports) {
        if (lengths.inputBits == kChannelReportBits && lengths.outputBits == kChannelReportBits) {
            return true;
        }
    }
    return false;
}

}  // namespace tarvik
