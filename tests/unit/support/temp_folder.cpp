/*
 * Claims a randomly named folder on construction, and on destruction restores access from the top
 * down before deleting the tree.
 */
#include "support/temp_folder.h"

#include <random>
#include <stdexcept>
#include <system_error>

namespace tarvik::testing {

TempFolder::TempFolder(const std::string& prefix) {
    // A name nobody else has: create_directory() tells whether this call made the folder.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = std::filesystem::temp_directory_path() /
                (prefix + "-" + std::to_string(random()));
        // False means the name is taken, so another is tried; other failures throw.
        if (std::filesystem::create_directory(path_)) {
            std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
            return;
        }
    }
    throw std::runtime_error("no fresh temporary folder for " + prefix);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
        // The iterator enters a folder only on its next step, after access is restored here. Links
        // are skipped because permissions() would follow them out of the tree.
        if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ignored);
        }
    }
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace tarvik::testing
