#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Firmware bytes and zip archives built in memory for the firmware tests, and ways to damage
// the archives.
namespace tarvik::testing {

// Bytes that compress about as well as code does, so Deflate has real work to do.
std::vector<std::uint8_t> FirmwareBytes(std::size_t count, std::uint32_t seed);

// The stand-in firmware the build wrote.
std::vector<std::uint8_t> StandInFile();

struct ArchiveEntry {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool stored = false;  // Deflate unless set
};

std::vector<std::uint8_t> MakeArchive(const std::vector<ArchiveEntry>& entries);

// Changes the recorded CRC of the archive's first entry (local and central header alike), so the
// entry inflates to its full length and only the final check fails.
void BreakFirstEntryCrc(std::vector<std::uint8_t>& archive);

// Flips bytes in the middle of the first entry's compressed data.
void BreakFirstEntryData(std::vector<std::uint8_t>& archive);
// Records one byte more than the first entry holds, in both of its headers.
void OverstateFirstEntrySize(std::vector<std::uint8_t>& archive);

// Registers `archive` as the skin archive resource; it must stay alive while registered.
void RegisterSkinArchive(const std::vector<std::uint8_t>& archive);
void UnregisterSkinArchive();

}  // namespace tarvik::testing
