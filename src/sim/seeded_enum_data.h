#pragma once

#include <cstdint>
#include <vector>

namespace tarvik::sim {

// `length` bytes of stand-in enumeration data that depend only on `seed`, so a scenario can ask
// for much data without spelling it out and a test can compute what the report must hold:
// a 32-bit linear congruential generator, state = state * 1664525 + 1013904223 (mod 2^32),
// starting from the seed and stepped once before each byte, which is the state's top 8 bits.
std::vector<std::uint8_t> SeededEnumData(std::uint32_t length, std::uint32_t seed);

}  // namespace tarvik::sim
