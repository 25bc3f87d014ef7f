#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/hid_interface_source.h"
#include "platform/linux/udev_ref.h"

// The present hidraw nodes, listed through libudev.
namespace tarvik {

class UdevHidInterfaceSource final : public HidInterfaceSource {
public:
    UdevHidInterfaceSource() = default;
    UdevHidInterfaceSource(const UdevHidInterfaceSource&) = delete;
    UdevHidInterfaceSource& operator=(const UdevHidInterfaceSource&) = delete;

    HidInterfaceList makeList() override;
    bool enumInterface(HidInterfaceList list, std::uint32_t index) override;
    bool interfacePath(HidInterfaceList list, std::uint32_t index, std::string* path) override;
    void releaseList(HidInterfaceList list) override;

private:
    // The sysfs paths of the nodes present when the list was made; each path is read when it is
    // asked for, so a node that has gone by then fails its query alone.
    struct Snapshot {
        UdevRef<udev> context;
        std::vector<std::string> syspaths;
    };

    Snapshot* find(HidInterfaceList list);

    HidInterfaceList lastList_ = 0;
    std::map<HidInterfaceList, Snapshot> lists_;
};

}  // namespace tarvik
