/*
 * Supplies the Qt save dialog, parented to the widget behind the owner window.
 */
#include "kit/qt/window.h"
#include "ui/qt/save_file_dialog.h"
#include "ui/save_dialog.h"

namespace tarvik {

std::unique_ptr<SaveFileDialog> MakeSaveDialog(const kit::LayoutWindow& owner) {
    return std::make_unique<QtSaveFileDialog>(kit::WidgetOf(owner));
}

}  // namespace tarvik
