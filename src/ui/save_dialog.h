#pragma once

#include <memory>

#include "report/save_file_dialog.h"

namespace tarvik {

namespace kit {
class LayoutWindow;
}

// The system's save dialog over `owner` (Qt's on Linux, GetSaveFileNameW's on Windows).
std::unique_ptr<SaveFileDialog> MakeSaveDialog(const kit::LayoutWindow& owner);

}  // namespace tarvik
