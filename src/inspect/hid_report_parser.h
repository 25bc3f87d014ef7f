#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "inspect/inspection.h"

// Reading a HID report descriptor item by item (HID 1.11, section 6.2.2), with the usage pages and
// usages named as the descriptor's own global state gives them.
//
// A run of bytes counts as a report descriptor only when it follows the rules every report
// descriptor follows: each item has a known type and tag and fits in the bytes, collections are
// balanced, the top-level collections are application collections that name a usage, and input,
// output and feature items stand inside a collection. That keeps arbitrary bytes from passing for
// one.
namespace tarvik::inspect {

enum class ReportExtent {
    // Exactly `limit` bytes, ending with the End Collection of a top-level collection (the length
    // a HID descriptor announces).
    Exact,
    // The longest run of whole top-level collections within `limit` bytes.
    LongestWhole,
};

// The length of the report descriptor at `offset` in `bytes`, or 0 when there is none of the
// extent asked for. `budget` counts down the bytes of items examined; once it is spent, nothing
// more is examined and 0 is returned, so that a walk over pathological bytes stays bounded.
std::size_t ReportDescriptorLength(std::span<const std::uint8_t> bytes, std::size_t offset,
                                   std::size_t limit, ReportExtent extent, std::size_t* budget);

// Whether a report descriptor plausibly starts at `offset`: its first items read, have known tags
// and break none of the rules above.
bool PlausibleReportStart(std::span<const std::uint8_t> bytes, std::size_t offset,
                          std::size_t limit);

// A report descriptor read item by item up to the first item that cannot be read (cut short, of
// the reserved type, of an unknown tag), with what the host's parser would find wrong in it.
struct ReportDecoding {
    std::vector<HidItem> items;
    std::size_t decodedUpTo = 0;  // where the items end: the end, or the item at fault
    std::string fault;            // the first fault that stops or breaks the descriptor
};

// Appends to `findings` (when given) what is wrong in the descriptor.
ReportDecoding DecodeReportDescriptor(std::span<const std::uint8_t> bytes, std::size_t offset,
                                      std::size_t length, std::vector<Finding>* findings);

// The items of the report descriptor of `length` bytes at `offset` that ReportDescriptorLength
// found, decoded (offsets in the items are positions in `bytes`).
std::vector<HidItem> ReportDescriptorItems(std::span<const std::uint8_t> bytes, std::size_t offset,
                                           std::size_t length);

}  // namespace tarvik::inspect
