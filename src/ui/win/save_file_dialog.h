#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "report/save_file_dialog.h"

// The save dialog on Windows: the system's own (GetSaveFileNameW), run modally over its owner.
// The file types, the type selected at first, the default extension, the overwrite question and
// the existing-folder check are the request's; a name with a wildcard is taken by the system
// dialog as a filter, never returned.
namespace tarvik {

// The filter text the system dialog reads: each type's label and pattern, each ended by a NUL,
// and one more NUL at the end.
std::wstring SaveDialogFilter(const std::vector<SaveFileType>& types);

class WinSaveFileDialog final : public SaveFileDialog {
public:
    // `owner` (may be null) is disabled while the dialog runs. `onShown`, when given, is called
    // with the dialog's window once it is up (for driving it without a user).
    explicit WinSaveFileDialog(HWND owner, std::function<void(HWND)> onShown = {});

    std::optional<std::string> Run(const SaveFileRequest& request) override;

private:
    HWND owner_;
    std::function<void(HWND)> onShown_;
};

}  // namespace tarvik
