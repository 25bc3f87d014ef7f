/*
 * Keeps each scan of the hidraw nodes as a numbered snapshot that is queried by index. makeList()
 * stores only sysfs paths; enumInterface() just checks the index, while interfacePath() opens the
 * device and can fail for an index that enumInterface() accepts. A snapshot and its udev context
 * stay in lists_ until releaseList().
 */
#include "platform/linux/udev_hid_interface_source.h"

#include "platform/linux/udev_hidraw.h"

namespace tarvik {

HidInterfaceList UdevHidInterfaceSource::makeList() {
    UdevRef<udev> context(udev_new());
    if (!context) return 0;
    UdevRef<udev_enumerate> enumeration(udev_enumerate_new(context.get()));
    if (!enumeration ||
        udev_enumerate_add_match_subsystem(enumeration.get(), "hidraw") < 0 ||
        udev_enumerate_scan_devices(enumeration.get()) < 0) {
        return 0;
    }
    Snapshot snapshot;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration.get())) {
        snapshot.syspaths.emplace_back(udev_list_entry_get_name(entry));
    }
    snapshot.context = std::move(context);
    // Numbers start at 1, leaving 0 to mean failure; a scan that finds no nodes still gets a list.
    const HidInterfaceList list = ++lastList_;
    lists_.emplace(list, std::move(snapshot));
    return list;
}

bool UdevHidInterfaceSource::enumInterface(HidInterfaceList list, std::uint32_t index) {
    const Snapshot* snapshot = find(list);
    return snapshot != nullptr && index < snapshot->syspaths.size();
}

bool UdevHidInterfaceSource::interfacePath(HidInterfaceList list, std::uint32_t index,
                                           std::string* path) {
    const Snapshot* snapshot = find(list);
    if (snapshot == nullptr || index >= snapshot->syspaths.size()) return false;
    UdevRef<udev_device> device(
        udev_device_new_from_syspath(snapshot->context.get(), snapshot->syspaths[index].c_str()));
    if (!device) return false;
    // Also yields nothing for a node that does not carry the link's reports, so false does not
    // mean the list has ended.
    auto named = HidrawInterfacePath(device.get());
    if (!named) return false;
    *path = std::move(*named);
    return true;
}

void UdevHidInterfaceSource::releaseList(HidInterfaceList list) { lists_.erase(list); }

UdevHidInterfaceSource::Snapshot* UdevHidInterfaceSource::find(HidInterfaceList list) {
    auto it = lists_.find(list);
    return it == lists_.end() ? nullptr : &it->second;
}

}  // namespace tarvik
