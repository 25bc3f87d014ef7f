#pragma once

#include <string_view>

// Where a program carries its skin archive: the embedded resource of this type and id (the
// build embeds the packed archive under them, tarvik_embed_resource(... TYPE ZIPRES ID 116)).
namespace tarvik {

inline constexpr std::string_view kSkinArchiveResourceType = "ZIPRES";
inline constexpr int kSkinArchiveResourceId = 116;

}  // namespace tarvik
