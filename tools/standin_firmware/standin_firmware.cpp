// Writes the stand-in diagnose firmware: 56,076 deterministic bytes that begin with the stand-in
// marker, so that the product's build and the program itself recognise and refuse it. The rest
// is pseudo-random words from a small set, compressible about as well as real code, so that the
// archive's Deflate path is exercised as with the maker's file.
//
// Usage: standin_firmware <output file>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "firmware/standin_marker.h"

namespace {

std::vector<std::uint8_t> MakeStandIn() {
    std::vector<std::uint8_t> bytes(tarvik::kStandInMarker,
                                    tarvik::kStandInMarker + tarvik::kStandInMarkerSize);
    static constexpr std::uint8_t kWords[16][2] = {
        {0x00, 0xBF}, {0x70, 0x47}, {0x10, 0xB5}, {0x10, 0xBD}, {0x01, 0x20}, {0x00, 0x20},
        {0x08, 0x68}, {0x48, 0x60}, {0x01, 0x30}, {0x40, 0x1C}, {0x88, 0x42}, {0xFB, 0xD1},
        {0x2D, 0xE9}, {0xBD, 0xE8}, {0xFF, 0xF7}, {0x4F, 0xF0}};
    // xorshift32 with a fixed seed: the same bytes on every build and every machine.
    std::uint32_t state = 0x54415256;
    while (bytes.size() < tarvik::kStandInFirmwareLength) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const std::uint8_t* word = kWords[state & 15];
        bytes.push_back(word[0]);
        if (bytes.size() < tarvik::kStandInFirmwareLength) bytes.push_back(word[1]);
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    const std::vector<std::uint8_t> bytes = MakeStandIn();
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
        std::perror(argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
