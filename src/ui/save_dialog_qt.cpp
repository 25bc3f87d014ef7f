/*
 * Builds the save dialog from Qt's implementation, with the owner's widget as parent.
 */
#include "kit/qt_window.h"
#include "platform/qt/qt_save_file_dialog.h"
#include "ui/save_dialog.h"

namespace tarvik {

std::unique_ptr<SaveFileDialog> MakeSaveDialog(const kit::LayoutWindow& owner) {
    return std::make_unique<QtSaveFileDialog>(kit::WidgetOf(owner));
}

}  // namespace tarvik
