#pragma once

#include <string_view>

namespace tarvik {

// Registers resource (type, id) of the program's own module (FindResourceW, LoadResource,
// SizeofResource, LockResource) so that FindEmbeddedResource() finds it; the bytes stay mapped
// as long as the process runs. Returns false when the module carries no such resource. The code
// tarvik_embed_resource() generates calls it before main() runs.
bool RegisterModuleResource(std::string_view type, int id);

}  // namespace tarvik
