#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "report/report_file.h"
#include "support/temp_folder.h"

// Helpers shared by the report tests: file contents (and TempFolder, a private folder per test).
namespace tarvik::testing {

std::vector<std::uint8_t> ReadFileBytes(const std::string& path);

// Deterministic bytes without a short period, so a shifted or repeated piece shows.
std::vector<std::uint8_t> PatternBytes(std::size_t count, std::uint32_t seed);

// DeviceInfoBlock contents: kept as the block the report tests hand over (TestBlock()), all one
// value, or a pattern.
void StoreBlock(const std::vector<std::uint8_t>& bytes);
InfoBlock TestBlock();
std::vector<std::uint8_t> FilledBlock(std::uint8_t value);
std::vector<std::uint8_t> PatternBlock(std::uint32_t seed);

}  // namespace tarvik::testing
