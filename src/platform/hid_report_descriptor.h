#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>

// What a HID report descriptor says about an interface's reports: the usage page of its first
// top-level collection, whether its reports carry a report ID, and how long each report is.
//
// A device with more than one HID interface (a keyboard function beside its own command channel,
// say) shows one hidraw node per interface, all with the same USB identity; only the report
// descriptor tells them apart.
namespace tarvik {

struct HidReportLengths {
    std::uint32_t inputBits = 0;
    std::uint32_t outputBits = 0;
};

struct HidReportDescriptorSummary {
    // The usage page in force at the first collection on the top level; 0 when there is none.
    std::uint32_t topLevelUsagePage = 0;
    // Whether the descriptor declares report IDs: the reports are numbered, and each one travels
    // with its ID as first byte. Without, the device's single report of each kind has no ID.
    bool numbered = false;
    // Report lengths without the ID byte, by report ID (0 for an unnumbered descriptor).
    std::map<std::uint8_t, HidReportLengths> reports;
};

// Reads a report descriptor. Nothing when it is malformed: an item cut off at the end, a pop
// without a push, a collection end without a collection, or a collection left open.
std::optional<HidReportDescriptorSummary> SummarizeReportDescriptor(
    std::span<const std::uint8_t> descriptor);

// Whether an interface can carry the link's reports: a vendor-defined top-level usage page
// (0xFF00 to 0xFFFF) and one report that is 64 bytes long both as input and as output.
bool CarriesReportChannel(const HidReportDescriptorSummary& summary);

// The largest report descriptor the kernel hands out (HID_MAX_DESCRIPTOR_SIZE).
inline constexpr std::size_t kMaxReportDescriptorSize = 4096;

}  // namespace tarvik
