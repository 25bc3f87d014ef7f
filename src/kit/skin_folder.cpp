#include "kit/skin_folder.h"

#include <algorithm>
#include <vector>

#include "kit/strings.h"
#include "kit/window_backend.h"

namespace tarvik::kit {
namespace {

// The root a path starts from: "/", or the drive the back end's system names ("C:/"); empty for
// a relative path.
std::u16string_view RootOf(std::u16string_view path) {
    if (!path.empty() && path.front() == u'/') return path.substr(0, 1);
    return DriveRoot(path);
}

// `path` (with "/" as its only separator) without empty and "." parts, each ".." taking the part
// before it away (one with no part before it stays), and without a separator at its end. An empty
// result is ".".
std::u16string CleanPath(std::u16string_view path) {
    const std::u16string_view root = RootOf(path);
    std::vector<std::u16string_view> parts;
    for (const std::u16string_view part : Split(path.substr(root.size()), u'/')) {
        if (part.empty() || part == u".") continue;
        if (part == u".." && !parts.empty() && parts.back() != u"..") {
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::u16string clean(root);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) clean += u'/';
        clean += parts[i];
    }
    if (clean.empty()) return std::u16string(u".");
    return clean;
}

}  // namespace

std::u16string SkinFolderPath(std::u16string_view programFolder, std::u16string_view folder) {
    std::u16string relative(folder);
    std::replace(relative.begin(), relative.end(), u'\\', u'/');
    if (!RootOf(relative).empty()) return CleanPath(relative);
    std::u16string path(programFolder);
    std::replace(path.begin(), path.end(), u'\\', u'/');
    if (!relative.empty()) {
        path += u'/';
        path += relative;
    }
    return CleanPath(path);
}

}  // namespace tarvik::kit
