#pragma once

#include <cstdint>
#include <span>

// Laying the diagnose firmware into FlashImage and describing the job that writes it.
namespace tarvik {

// True when a firmware of `length` bytes fits before the FirmwareConfigBlock: 1 to 81,855 bytes.
bool FirmwareLengthAccepted(std::uint32_t length);

// Rebuilds FlashImage and UpgradeJob from scratch for `firmware`: the whole image 0xFF, the
// FirmwareConfigBlock (version 1.1.0, start address 0x0800C000) at image offset 0x13FC0, the
// firmware at offset 0; the job erases with parameters 3, 4 and writes 0x14000 bytes from the
// block's start address. The firmware buffer is only read.
//
// Call it on the main thread before the job is posted to the link worker. A firmware whose length
// FirmwareLengthAccepted() refuses is not laid in: the function returns false and leaves
// FlashImage and UpgradeJob as they were.
bool PrepareFlashImage(std::span<const std::uint8_t> firmware);

}  // namespace tarvik
