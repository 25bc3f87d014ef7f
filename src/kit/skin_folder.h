#pragma once

#include <string>
#include <string_view>

// Where a window's skin folder is: LayoutWindow::skinFolder() is relative to the program's own
// folder.
namespace tarvik::kit {

// `folder` ("\" and "/" both separate) taken from `programFolder` unless it is absolute itself,
// with "/" as the only separator, without "." steps, empty parts or a separator at the end, each
// ".." taking the step before it away (one with no step before it stays, as in "/../x"). An
// empty result is ".".
std::u16string SkinFolderPath(std::u16string_view programFolder, std::u16string_view folder);

}  // namespace tarvik::kit
