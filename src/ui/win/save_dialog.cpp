/*
 * Supplies the Windows save dialog, owned by the window handle behind the layout window.
 */
#include "kit/win/window.h"
#include "ui/win/save_file_dialog.h"
#include "ui/save_dialog.h"

namespace tarvik {

std::unique_ptr<SaveFileDialog> MakeSaveDialog(const kit::LayoutWindow& owner) {
    return std::make_unique<WinSaveFileDialog>(kit::win::HwndOf(owner));
}

}  // namespace tarvik
