#include "firmware/standin_gate.h"

#include <algorithm>
#include <atomic>

#include "firmware/standin_marker.h"

namespace tarvik {
namespace {

std::atomic<bool> standInPermitted{false};

}  // namespace

bool IsStandInFirmware(std::span<const std::uint8_t> firmware) {
    // The size test comes first because std::equal reads 16 bytes without checking the span's end.
    return firmware.size() >= kStandInMarkerSize &&
           std::equal(std::begin(kStandInMarker), std::end(kStandInMarker), firmware.begin());
}

void SetStandInFirmwarePermitted(bool permitted) {
    standInPermitted.store(permitted);
}

bool StandInFirmwarePermitted() {
    return standInPermitted.load();
}

}  // namespace tarvik
