#include "sim/seeded_enum_data.h"

namespace tarvik::sim {

std::vector<std::uint8_t> SeededEnumData(std::uint32_t length, std::uint32_t seed) {
    std::vector<std::uint8_t> data(length);
    std::uint32_t state = seed;
    for (std::uint8_t& byte : data) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return data;
}

}  // namespace tarvik::sim
