#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "report/report_file.h"

// Helpers shared by the report tests: a private folder per test and file contents.
namespace tarvik::testing {

// A fresh folder that is removed (permissions restored first) when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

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
