#pragma once

#include <string>
#include <string_view>

// Paths of any length for the wide file functions. Without the "\\?\" form the system takes no
// path of MAX_PATH (260) characters or more unless long paths are enabled on the machine (and a
// folder to create files in no longer than MAX_PATH - 12); with it, up to 32767.
namespace tarvik {

// The UTF-8 path as the wide file functions take it: made absolute (the "\\?\" form does not
// resolve "." or ".." nor turn "/" into "\"), and in the "\\?\" form ("\\?\UNC\" for a share)
// when it is long. A short path is returned as it is, so that a device name such as NUL keeps
// its meaning. Text that is not valid UTF-8 gives an empty string, which names no file.
std::wstring SystemPath(std::string_view path);

// The same for a path in UTF-16.
std::wstring SystemPath(const std::wstring& path);

}  // namespace tarvik
