#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tarvik::sim {

// Bytes written as hexadecimal digits, two per byte, in either letter case and with nothing in
// between. Nothing when the text has an odd number of digits or anything else in it.
std::optional<std::vector<std::uint8_t>> ParseHexBytes(std::string_view text);

}  // namespace tarvik::sim
