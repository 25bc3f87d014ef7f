#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The save dialog as the report needs it. The user interface provides the real one (on Qt's file
// dialog); tests provide a fake that answers from a script.
namespace tarvik {

struct SaveFileType {
    std::string label;    // shown to the user, e.g. "Text Files(*.txt)"
    std::string pattern;  // e.g. "*.txt"; "*.*" means every file, with or without a dot
};

struct SaveFileRequest {
    std::string title;
    // The name offered at first, without a folder.
    std::string initialName;
    std::vector<SaveFileType> types;
    std::size_t selectedType = 0;
    // Added, without its dot, to a name the user types without an extension.
    std::string defaultExtension;
    // Ask before an existing file is replaced.
    bool confirmOverwrite = false;
    // Refuse a path whose folder does not exist, rather than return it.
    bool requireExistingFolder = false;
    // Show a places bar (shortcuts to common folders) where the dialog has one.
    bool placesBar = true;
};

class SaveFileDialog {
public:
    virtual ~SaveFileDialog() = default;
    // Runs the dialog modally. Returns the chosen path (UTF-8), or nothing when the user
    // cancelled or closed it or the dialog could not be shown.
    virtual std::optional<std::string> Run(const SaveFileRequest& request) = 0;
};

}  // namespace tarvik
