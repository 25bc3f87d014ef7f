#include "platform/linux/udev_hidraw.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/hid_interface_path.h"
#include "platform/hid_report_descriptor.h"

namespace tarvik {
namespace {

// The report descriptor sysfs publishes for a "hid" device; empty when it cannot be read.
std::vector<std::uint8_t> ReadReportDescriptor(udev_device* hid) {
    const char* syspath = udev_device_get_syspath(hid);
    if (syspath == nullptr) return {};
    const std::string path = std::string(syspath) + "/report_descriptor";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    // One byte more than the largest descriptor, so that a larger file shows as one.
    std::vector<std::uint8_t> bytes(kMaxReportDescriptorSize + 1);
    std::size_t have = 0;
    while (have < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        have += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (have > kMaxReportDescriptorSize) return {};
    bytes.resize(have);
    return bytes;
}

}  // namespace

std::optional<HidUsbIdentity> HidrawUsbIdentity(udev_device* hidraw) {
    // The parent belongs to the child: it is not released separately.
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr);
    if (hid == nullptr) return std::nullopt;
    const char* hidId = udev_device_get_property_value(hid, "HID_ID");
    if (hidId == nullptr) return std::nullopt;
    return ParseHidIdProperty(hidId);
}

bool HidrawCarriesReportChannel(udev_device* hidraw) {
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr);
    if (hid == nullptr) return false;
    const auto summary = SummarizeReportDescriptor(ReadReportDescriptor(hid));
    return summary && CarriesReportChannel(*summary);
}

std::optional<std::string> HidrawInterfacePath(udev_device* hidraw) {
    const char* node = udev_device_get_devnode(hidraw);
    if (node == nullptr || !HidrawCarriesReportChannel(hidraw)) return std::nullopt;
    const auto identity = HidrawUsbIdentity(hidraw);
    if (!identity) return std::nullopt;
    return MakeHidInterfacePath(node, identity->vendor, identity->product);
}

}  // namespace tarvik
