/*
 * Reads files back and makes repeatable bytes for the report tests, and keeps one device info
 * block in static storage: StoreBlock fills it and TestBlock hands it out.
 */
#include "report_test_support.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "link/adapter_link.h"

namespace tarvik::testing {

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> PatternBytes(std::size_t count, std::uint32_t seed) {
    std::vector<std::uint8_t> bytes(count);
    // A xorshift state of zero would stay zero, which the set low bit rules out; it also makes
    // seeds 2 and 3 give the same bytes.
    std::uint32_t state = seed | 1u;
    for (auto& b : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}

namespace {
std::uint8_t storedBlock[kDeviceInfoBlockSize];
}  // namespace

void StoreBlock(const std::vector<std::uint8_t>& bytes) {
    // Copies exactly one block, so bytes must hold at least kDeviceInfoBlockSize.
    std::copy_n(bytes.begin(), kDeviceInfoBlockSize, storedBlock);
}

InfoBlock TestBlock() {
    return InfoBlock(storedBlock);
}

std::vector<std::uint8_t> FilledBlock(std::uint8_t value) {
    return std::vector<std::uint8_t>(kDeviceInfoBlockSize, value);
}

std::vector<std::uint8_t> PatternBlock(std::uint32_t seed) {
    return PatternBytes(kDeviceInfoBlockSize, seed);
}

}  // namespace tarvik::testing
