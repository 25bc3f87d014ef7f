/*
 * Translates hidraw add and remove events into interface arrivals and removals. An arrival's path
 * is remembered by syspath, so the later removal carries the identical path even if its event
 * brings no identity; both events must therefore pass through the same object.
 */
#include "platform/linux/hidraw_hotplug_paths.h"

#include "platform/hid_interface_path.h"
#include "platform/message_numbers.h"

namespace tarvik {
namespace {

std::optional<std::string> NameNode(std::string_view devnode,
                                    const std::optional<HidUsbIdentity>& identity) {
    if (devnode.empty() || !identity) return std::nullopt;
    return MakeHidInterfacePath(devnode, identity->vendor, identity->product);
}

}  // namespace

std::optional<InterfaceChange> HidrawHotplugPaths::translate(const HidrawEvent& event) {
    if (event.action == "add") {
        auto identity = event.identity ? event.identity : ParseHidDeviceSyspath(event.syspath);
        auto path = NameNode(event.devnode, identity);
        if (!path) return std::nullopt;
        // A repeated add for one syspath replaces the remembered path.
        pathBySyspath_.insert_or_assign(std::string(event.syspath), *path);
        return InterfaceChange{kDbtDeviceArrival, std::move(*path)};
    }
    if (event.action == "remove") {
        if (auto known = pathBySyspath_.find(event.syspath); known != pathBySyspath_.end()) {
            // The path is moved out before erase() destroys the entry.
            InterfaceChange change{kDbtDeviceRemoveComplete, std::move(known->second)};
            pathBySyspath_.erase(known);
            return change;
        }
        // With no remembered arrival, the path is rebuilt from the node name and the identity in
        // the syspath.
        auto path = NameNode(event.devnode, ParseHidDeviceSyspath(event.syspath));
        if (!path) return std::nullopt;
        return InterfaceChange{kDbtDeviceRemoveComplete, std::move(*path)};
    }
    return std::nullopt;
}

}  // namespace tarvik
