#pragma once

#include <cstddef>
#include <cstdint>

// The first bytes of the deterministic stand-in that tests and the simulated program carry in
// place of the adapter maker's diagnose firmware. The product refuses any firmware that starts
// with them, at build time (cmake/FirmwareCheck.cmake holds the same bytes) and at run time.
namespace tarvik {

inline constexpr std::uint8_t kStandInMarker[] = {'T', 'A', 'R', 'V', 'I', 'K', '_', 'S',
                                                   'T', 'A', 'N', 'D', 'I', 'N', '_', '1'};
inline constexpr std::size_t kStandInMarkerSize = sizeof kStandInMarker;

// The length of the diagnose firmware as the maker ships it, which the stand-in copies.
inline constexpr std::size_t kStandInFirmwareLength = 56076;

}  // namespace tarvik
