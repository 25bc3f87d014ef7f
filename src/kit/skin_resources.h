#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "skin/skin_archive.h"

// Where the process's layouts and pictures come from.
//
// The first window that asks for the zip resource loads the skin archive from the program's
// resources (type "ZIPRES"); it stays loaded until the process ends, and from then on every
// lookup of every window reads from it, also for windows that asked for plain files. Before that,
// lookups read files from the skin folder of the most recently created window.
//
// Main thread only.
namespace tarvik::kit {

class SkinResources {
public:
    static SkinResources& instance();

    // Loads the archive resource `id` unless an archive is loaded already. Returns whether an
    // archive is loaded afterwards.
    bool loadArchiveFromResource(int id);

    // Sets the folder that file lookups read from while no archive is loaded ("/" separates;
    // on Windows "\" too).
    void setFolder(std::u16string_view folder);

    bool hasArchive() const { return archive_ != nullptr; }

    // The named entry's bytes; "\" and "/" are the same separator.
    std::optional<std::vector<std::uint8_t>> read(std::u16string_view name) const;

    // Increases whenever the source changes, so caches of decoded pictures know to drop them.
    int generation() const { return generation_; }

private:
    SkinResources() = default;

    std::unique_ptr<SkinArchive> archive_;
    std::filesystem::path folder_;
    int generation_ = 0;
};

}  // namespace tarvik::kit
