#include "kit/skin_resources.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>

#include "kit/strings.h"
#include "platform/resources.h"
#include "skin/skin_resource.h"

namespace tarvik::kit {
namespace {

// The path of UTF-16 text: as UTF-8 in char8_t, which every system's path type takes as UTF-8
// (an unpaired surrogate has become U+FFFD on the way, so the conversion cannot fail).
std::filesystem::path PathOf(std::u16string_view text) {
    const std::string utf8 = ToUtf8(text);
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// A file's whole content; nothing when it cannot be opened, is a folder or cannot be read.
std::optional<std::vector<std::uint8_t>> ReadFile(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                    std::istreambuf_iterator<char>()};
    if (file.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

SkinResources& SkinResources::instance() {
    static SkinResources resources;
    return resources;
}

bool SkinResources::loadArchiveFromResource(int id) {
    if (archive_ != nullptr) return true;
    const auto bytes = FindEmbeddedResource(kSkinArchiveResourceType, id);
    if (!bytes) return false;
    archive_ = SkinArchive::open(*bytes);
    if (archive_ != nullptr) ++generation_;
    return archive_ != nullptr;
}

void SkinResources::setFolder(std::u16string_view folder) {
    std::filesystem::path path = PathOf(folder);
    if (path == folder_) return;
    folder_ = std::move(path);
    if (archive_ == nullptr) ++generation_;
}

std::optional<std::vector<std::uint8_t>> SkinResources::read(std::u16string_view name) const {
    if (archive_ != nullptr) return archive_->read(ToUtf8(name));
    if (folder_.empty() || name.empty()) return std::nullopt;
    std::u16string relative(name);
    for (char16_t& c : relative) {
        if (c == u'\\') c = u'/';
    }
    return ReadFile(folder_ / PathOf(relative));
}

}  // namespace tarvik::kit
