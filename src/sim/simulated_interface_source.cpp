/*
 * Answers questions about present interfaces from snapshots kept under numeric handles. makeList
 * records the adapter's path or nothing, the two readers look the snapshot up through find, and
 * releaseList drops it. A plug change in between leaves existing lists as they were.
 */
#include "sim/simulated_interface_source.h"

namespace tarvik::sim {

HidInterfaceList SimulatedInterfaceSource::makeList() {
    std::vector<std::string> paths;
    if (adapter_.plugged()) paths.push_back(adapter_.interfacePath());
    // Incremented before use, so the first list is 1 and an unused 0 finds nothing.
    const HidInterfaceList list = ++lastList_;
    lists_.emplace(list, std::move(paths));
    return list;
}

bool SimulatedInterfaceSource::enumInterface(HidInterfaceList list, std::uint32_t index) {
    const std::vector<std::string>* paths = find(list);
    return paths != nullptr && index < paths->size();
}

bool SimulatedInterfaceSource::interfacePath(HidInterfaceList list, std::uint32_t index,
                                             std::string* path) {
    const std::vector<std::string>* paths = find(list);
    if (paths == nullptr || index >= paths->size()) return false;
    *path = (*paths)[index];
    return true;
}

void SimulatedInterfaceSource::releaseList(HidInterfaceList list) {
    lists_.erase(list);
}

const std::vector<std::string>* SimulatedInterfaceSource::find(HidInterfaceList list) const {
    const auto it = lists_.find(list);
    return it == lists_.end() ? nullptr : &it->second;
}

}  // namespace tarvik::sim
