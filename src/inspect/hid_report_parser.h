#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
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

struct ParsedReport {
    std::vector<HidItem> items;
    std::size_t length = 0;
};

// Parses from `offset` in `bytes` (offsets in the items are positions in `bytes`). Nothing when
// the bytes do not make a report descriptor of the extent asked for.
std::optional<ParsedReport> ParseReportDescriptor(std::span<const std::uint8_t> bytes,
                                                  std::size_t offset, std::size_t limit,
                                                  ReportExtent extent);

}  // namespace tarvik::inspect
