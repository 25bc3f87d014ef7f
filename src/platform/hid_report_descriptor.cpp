/*
 * Walks a HID report descriptor item by item and adds up how many input and output bits each
 * report ID carries. Global items change a running state, Main items use that state, and Push and
 * Pop save and restore it. SummarizeReportDescriptor() returns nothing for a malformed descriptor;
 * CarriesReportChannel() then judges a finished summary.
 */
#include "platform/hid_report_descriptor.h"

#include <vector>

#include "hid/hid_items.h"

namespace tarvik {
namespace {

// The HID usage pages reserved for vendor-defined use.
constexpr std::uint32_t kVendorUsagePageFirst = 0xFF00;
constexpr std::uint32_t kVendorUsagePageLast = 0xFFFF;
// 512 bits of data; the report ID byte is not described by Input or Output items and so is not
// counted.
constexpr std::uint32_t kChannelReportBits = 64 * 8;

// The global state that Push and Pop save and restore.
struct Globals {
    std::uint32_t usagePage = 0;
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    // Stays 0 while no Report ID item has been seen, so unnumbered reports are collected under ID
    // 0.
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
    // Stays true after the first top-level collection closes, so later ones cannot replace its
    // usage page; their reports are still counted.
    bool sawTopLevel = false;

    using hid::ItemType;
    std::size_t at = 0;
    while (at < descriptor.size()) {
        hid::Item item;
        // An item that cannot be read ends the whole parse, since the start of the next one is
        // then unknown.
        if (!hid::ReadItem(descriptor, at, descriptor.size(), &item)) return std::nullopt;
        at += item.size;
        // Long items carry nothing this reader needs.
        const ItemType type = item.type;
        const std::uint8_t tag = item.tag;
        const std::uint32_t value = item.data;
        const std::size_t size = item.dataSize;

        if (type == ItemType::Global) {
            switch (tag) {
                case hid::global_tag::kUsagePage:
                    globals.usagePage = value;
                    break;
                case hid::global_tag::kReportSize:
                    globals.reportSize = value;
                    break;
                case hid::global_tag::kReportCount:
                    globals.reportCount = value;
                    break;
                case hid::global_tag::kReportId:
                    globals.reportId = static_cast<std::uint8_t>(value);
                    // Kept outside the globals: a Pop may restore report ID 0, but the device's
                    // reports remain numbered.
                    summary.numbered = true;
                    break;
                case hid::global_tag::kPush:
                    pushed.push_back(globals);
                    break;
                case hid::global_tag::kPop:
                    if (pushed.empty()) return std::nullopt;
                    globals = pushed.back();
                    pushed.pop_back();
                    break;
                default:
                    break;
            }
        } else if (type == ItemType::Local) {
            // Only usages before the first collection count; the last extended one among them
            // wins. 0xFF000001 gives page 0xFF00.
            if (tag == hid::local_tag::kUsage && size == 4 && depth == 0 && !sawTopLevel) {
                firstUsagePage = value >> 16;
            }
        } else if (type == ItemType::Main) {
            switch (tag) {
                case hid::main_tag::kInput:
                case hid::main_tag::kOutput: {
                    // Counted in 64 bits: a descriptor may claim sizes no device could have.
                    const std::uint64_t bits =
                        std::uint64_t{globals.reportSize} * globals.reportCount;
                    // Items of one report may be scattered over the descriptor, so each adds to
                    // its ID's total. Report size 8 with count 64 adds 512 bits.
                    HidReportLengths& lengths = summary.reports[globals.reportId];
                    std::uint32_t& total =
                        tag == hid::main_tag::kInput ? lengths.inputBits : lengths.outputBits;
                    const std::uint64_t sum = total + bits;
                    // Held at the 32-bit maximum: a wrapped total could land on 512 and pass for
                    // the channel's length. The 64-bit sum itself cannot overflow, even with all
                    // three inputs at their maximum.
                    total = sum > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(sum);
                    break;
                }
                case hid::main_tag::kCollection:
                    if (depth == 0 && !sawTopLevel) {
                        summary.topLevelUsagePage = firstUsagePage.value_or(globals.usagePage);
                        sawTopLevel = true;
                    }
                    ++depth;
                    break;
                case hid::main_tag::kEndCollection:
                    // An end without an open collection would wrap the nesting count below zero.
                    if (depth == 0) return std::nullopt;
                    --depth;
                    break;
                default:
                    break;
            }
        }
    }
    // A collection left open means the descriptor was cut off or is malformed.
    if (depth != 0) return std::nullopt;
    return summary;
}

bool CarriesReportChannel(const HidReportDescriptorSummary& summary) {
    if (summary.topLevelUsagePage < kVendorUsagePageFirst ||
        summary.topLevelUsagePage > kVendorUsagePageLast) {
        return false;
    }
    for (const auto& [id, lengths] : summary.reports) {
        // Both directions must match under the same report ID; 512 input bits in report 1 and 512
        // output bits in report 2 do not make a channel.
        if (lengths.inputBits == kChannelReportBits && lengths.outputBits == kChannelReportBits) {
            return true;
        }
    }
    return false;
}

}  // namespace tarvik
