#pragma once

#include <filesystem>
#include <string>

// A folder of a test's own under the system's temporary folder: made fresh, with access for its
// owner only (as mkdtemp makes it, so it may serve as XDG_RUNTIME_DIR), and removed with
// everything in it when the object goes; folders a test made read-only or unreadable are opened
// up again first.
namespace tarvik::testing {

class TempFolder {
public:
    // The folder's name begins with `prefix`, so a folder left behind by a test that was
    // killed tells whose it is.
    explicit TempFolder(const std::string& prefix = "tarvik-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of `name` inside the folder.
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace tarvik::testing
