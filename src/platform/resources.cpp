/*
 * Keeps a process-wide map from (type, id) to a span of bytes, reached only under its mutex. The
 * bytes are not copied, so registered data must outlive its entry and every span handed out.
 */
#include "platform/resources.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace tarvik {
namespace {

struct ResourceTable {
    std::mutex mutex;
    std::map<std::pair<std::string, int>, std::span<const std::uint8_t>> entries;
};

ResourceTable& table() {
    // Made on first use, so static initialisers can register in whatever order they run, and never
    // deleted, so lookups during static destruction still work.
    static auto* instance = new ResourceTable;
    return *instance;
}

}  // namespace

void RegisterResource(std::string_view type, int id, const std::uint8_t* data, std::size_t size) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    // Registering the same type and id again replaces the earlier span.
    t.entries[{std::string(type), id}] = std::span<const std::uint8_t>(data, size);
}

void UnregisterResource(std::string_view type, int id) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    t.entries.erase({std::string(type), id});
}

std::optional<std::span<const std::uint8_t>> FindEmbeddedResource(std::string_view type, int id) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.entries.find({std::string(type), id});
    if (it == t.entries.end()) return std::nullopt;
    return it->second;
}

}  // namespace tarvik
