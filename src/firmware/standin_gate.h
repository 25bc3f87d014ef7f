#pragma once

#include <cstdint>
#include <span>

// Keeps the stand-in firmware away from real adapters at run time. Only the simulated program,
// which talks to nothing but the simulated adapter, and the tests permit it; in the product a
// stand-in that was packed by mistake is treated as no firmware at all.
namespace tarvik {

// True when `firmware` starts with the stand-in's marker.
bool IsStandInFirmware(std::span<const std::uint8_t> firmware);

// Off until a program turns it on; the product never does.
void SetStandInFirmwarePermitted(bool permitted);
bool StandInFirmwarePermitted();

}  // namespace tarvik
