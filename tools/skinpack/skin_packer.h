#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Packs the skin folder into a zip archive for linking into the program. Entry names use "/"
// between folder and file, every folder gets its own entry ("button/"), files are deflated, and
// times and attributes are fixed so the same input always gives the same bytes.
namespace tarvik {

struct ExtraSkinFile {
    std::string entry;           // name inside the archive
    std::filesystem::path file;  // where the bytes come from
};

// Writes `output` from every file and folder under `folder` (names starting with "." are left
// out) plus `extras`. On failure returns false with `error` set; no partial archive is left.
bool PackSkin(const std::filesystem::path& folder, const std::filesystem::path& output,
              const std::vector<ExtraSkinFile>& extras, std::string& error);

}  // namespace tarvik
