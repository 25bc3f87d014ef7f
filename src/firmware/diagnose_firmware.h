#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "skin/skin_resource.h"

// Taking the diagnose firmware out of the skin archive.
namespace tarvik {

inline constexpr std::string_view kDiagnoseFirmwareEntry = "Tarvik_Diagnose_Firmware.bin";

// Returns the whole firmware entry of the skin archive (its name compared without regard to
// letter case), or nothing when the program carries no archive, the archive does not open, the
// entry is missing, empty or damaged, or memory runs out. Nothing is left allocated when it
// returns nothing.
//
// `*length` (which the caller sets to 0) is set to the entry's uncompressed size as soon as the
// entry is found, so also when the entry then turns out damaged. A stand-in firmware counts as no
// firmware unless the program permitted it (standin_gate.h).
std::unique_ptr<std::uint8_t[]> LoadDiagnoseFirmware(std::uint32_t* length);

// The version of the diagnose firmware the program can install, as "1.1.0", or "none" when it
// carries none it could use (missing, damaged, too long, or a stand-in the program did not
// permit). A permitted stand-in is named as one.
std::string CarriedFirmwareVersion();

}  // namespace tarvik
