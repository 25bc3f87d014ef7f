#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// Data linked into the executable, found by resource type and numeric id. The build embeds each
// resource with tarvik_embed_resource() (cmake/Resources.cmake), whose generated code registers it
// before main() runs: on Windows from the executable's own resources (win/module_resources.h).
namespace tarvik {

void RegisterResource(std::string_view type, int id, const std::uint8_t* data, std::size_t size);

// Forgets resource (type, id); FindEmbeddedResource() then finds nothing for it. For tests that
// take a resource away again; a program's embedded resources stay registered.
void UnregisterResource(std::string_view type, int id);

// The resource's bytes, or nothing when the executable carries no such resource. The bytes live
// as long as the process and must not be written.
std::optional<std::span<const std::uint8_t>> FindEmbeddedResource(std::string_view type, int id);

}  // namespace tarvik
