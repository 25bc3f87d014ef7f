#include "platform/win/long_path.h"

#include <windows.h>

#include "platform/win/wide_text.h"

namespace tarvik {
namespace {

// The longest path CreateDirectoryW takes without the "\\?\" form (the folder of a new file
// has this limit too); a path from this length on takes the long form.
constexpr std::size_t kShortPathLimit = MAX_PATH - 12;

bool StartsWith(const std::wstring& text, std::wstring_view start) {
    return text.compare(0, start.size(), start) == 0;
}

// The absolute form of `path`, of whatever length; empty when the system cannot make one.
std::wstring FullPath(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return {};
        // Too small a buffer gives the size needed with its terminator; enough, the length
        // without it.
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

}  // namespace

std::wstring SystemPath(const std::wstring& path) {
    if (path.empty() || StartsWith(path, L"\\\\?\\") || StartsWith(path, L"\\\\.\\")) return path;
    std::wstring full = FullPath(path);
    if (full.empty() || full.size() < kShortPathLimit) return path;
    if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::wstring SystemPath(std::string_view path) { return SystemPath(Widen(path)); }

}  // namespace tarvik
