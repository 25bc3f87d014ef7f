/*
 * Builds the save dialog from the Windows implementation, passing the owner's native window
 * handle.
 */
#include "kit/win/win_window.h"
#include "platform/win/win_save_file_dialog.h"
#include "ui/save_dialog.h"

namespace tarvik {

std::unique_ptr<SaveFileDialog> MakeSaveDialog(const kit::LayoutWindow& owner) {
    return std::make_unique<WinSaveFileDialog>(kit::win::HwndOf(owner));
}

}  // namespace tarvik
