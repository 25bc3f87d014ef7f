/*
 * Fixes the report's buffer type and moves 32-bit fields in and out of it one byte at a time, so
 * neither the host's byte order nor the field's alignment matters.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/hid_report_io.h"

// Reading and writing the 32-bit little-endian fields of a 65-byte report.
namespace tarvik {

using Report = std::uint8_t[kReportSize];

// The caller keeps offset + 3 inside the buffer. 0x12345678 is stored as 78 56 34 12.
inline void PutU32(std::uint8_t* report, std::size_t offset, std::uint32_t value) {
    report[offset] = static_cast<std::uint8_t>(value);
    report[offset + 1] = static_cast<std::uint8_t>(value >> 8);
    report[offset + 2] = static_cast<std::uint8_t>(value >> 16);
    report[offset + 3] = static_cast<std::uint8_t>(value >> 24);
}

inline std::uint32_t GetU32(const std::uint8_t* report, std::size_t offset) {
    // Widened before shifting: a bare byte promotes to signed int, where 0x80 << 24 does not fit.
    return static_cast<std::uint32_t>(report[offset]) |
           static_cast<std::uint32_t>(report[offset + 1]) << 8 |
           static_cast<std::uint32_t>(report[offset + 2]) << 16 |
           static_cast<std::uint32_t>(report[offset + 3]) << 24;
}

}  // namespace tarvik
