/*
 * Feeds a run of hidraw events to one HidrawHotplugPaths and compares the arrival or removal that
 * each is translated to. A removal may come when node name and identity can no longer be read, so
 * the translator remembers the interface path of an arrival under the node's sysfs path and uses
 * it for the removal.
 */
#include "platform/linux/hidraw_hotplug_paths.h"

#include <gtest/gtest.h>

#include "platform/hid_interface_path.h"
#include "platform/message_numbers.h"

namespace tarvik {
namespace {

constexpr HidUsbIdentity kAdapter{0x0E3A, 0xB370};
constexpr const char* kUsbNode =
    "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/0003:0E3A:B370.0004/hidraw/hidraw2";
// A node whose sysfs path does not tell the identity.
constexpr const char* kOpaqueNode = "/sys/devices/virtual/hidraw/hidraw5";

struct Step {
    const char* name;
    HidrawEvent event;
    // std::nullopt means that the event must produce no change at all.
    std::optional<InterfaceChange> change;
};

TEST(HidrawHotplugPathsTest, RemovalCarriesThePathOfItsArrival) {
    const std::string adapterAt2 = MakeHidInterfacePath("/dev/hidraw2", 0x0E3A, 0xB370);
    const std::string adapterAt5 = MakeHidInterfacePath("/dev/hidraw5", 0x0E3A, 0xB370);
    const std::string mouseAt2 = MakeHidInterfacePath("/dev/hidraw2", 0x046D, 0xC077);

    // The order matters, because steps build on earlier ones. The arrival at kOpaqueNode is what
    // names the removal after it; that removal uses up the entry, so the next one yields nothing.
    // Likewise kUsbNode arrives as the adapter and then as the mouse, and its removal must name
    // the mouse, although the sysfs path still says 0E3A:B370.
    const Step steps[] = {
        {"arrival named from the parent's identity",
         {"add", kOpaqueNode, "/dev/hidraw5", kAdapter},
         InterfaceChange{kDbtDeviceArrival, adapterAt5}},
        {"removal after sysfs is gone: the arrival's path",
         {"remove", kOpaqueNode, "", std::nullopt},
         InterfaceChange{kDbtDeviceRemoveComplete, adapterAt5}},
        {"a second removal of the same node: nothing left to name it",
         {"remove", kOpaqueNode, "/dev/hidraw5", std::nullopt},
         std::nullopt},
        {"removal of a node present before: named from its sysfs path",
         {"remove", kUsbNode, "/dev/hidraw2", std::nullopt},
         InterfaceChange{kDbtDeviceRemoveComplete, adapterAt2}},
        {"arrival whose parent is not readable: named from its sysfs path",
         {"add", kUsbNode, "/dev/hidraw2", std::nullopt},
         InterfaceChange{kDbtDeviceArrival, adapterAt2}},
        {"the parent's identity wins over the sysfs path",
         {"add", kUsbNode, "/dev/hidraw2", HidUsbIdentity{0x046D, 0xC077}},
         InterfaceChange{kDbtDeviceArrival, mouseAt2}},
        {"removal of a node that came twice: the latest arrival's path",
         {"remove", kUsbNode, "/dev/hidraw2", std::nullopt},
         InterfaceChange{kDbtDeviceRemoveComplete, mouseAt2}},
        {"other actions mean nothing",
         {"change", kUsbNode, "/dev/hidraw2", kAdapter},
         std::nullopt},
        {"arrival without a device node", {"add", kUsbNode, "", kAdapter}, std::nullopt},
        {"arrival without any identity",
         {"add", kOpaqueNode, "/dev/hidraw5", std::nullopt},
         std::nullopt},
        {"removal without a device node or an arrival",
         {"remove", kUsbNode, "", std::nullopt},
         std::nullopt},
    };
    // One object for the whole run: with a fresh one per step the remembered arrivals would be
    // lost.
    HidrawHotplugPaths paths;
    for (const Step& step : steps) {
        EXPECT_EQ(paths.translate(step.event), step.change) << step.name;
    }
}

}  // namespace
}  // namespace tarvik
