/*
 * Turns an interface path into an open hidraw descriptor and hands it out only once the node
 * behind it has been checked. open() takes the node and the expected identity from the path,
 * checkHidrawNode() queries the opened descriptor, and JudgeHidrawNode() decides from those plain
 * values without a system call. The queries go to the descriptor, not the path, so the node that
 * was checked is the one used later.
 */
#include "platform/linux/hidraw_device_opener.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <span>

#include "platform/hid_interface_path.h"
#include "platform/hid_report_descriptor.h"

namespace tarvik {

std::int32_t JudgeHidrawNode(const HidInterfaceIdentity& expected, std::uint16_t vendor,
                             std::uint16_t product, std::span<const std::uint8_t> descriptor,
                             ReportNumbering* numbering) {
    if (vendor != expected.vendor || product != expected.product) return ENODEV;
    const auto summary = SummarizeReportDescriptor(descriptor);
    if (!summary || !CarriesReportChannel(*summary)) return ENODEV;
    *numbering = summary->numbered ? ReportNumbering::Numbered : ReportNumbering::Unnumbered;
    return 0;
}

namespace {

// Asks an open descriptor what JudgeHidrawNode() needs. Returns 0, or ENODEV for anything but a
// hidraw node.
std::int32_t checkHidrawNode(int fd, const HidInterfaceIdentity& identity,
                             ReportNumbering* numbering) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    if (!S_ISCHR(st.st_mode)) return ENODEV;
    hidraw_devinfo info{};
    if (::ioctl(fd, HIDIOCGRAWINFO, &info) != 0) return ENODEV;
    int size = 0;
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) != 0 || size <= 0 || size > HID_MAX_DESCRIPTOR_SIZE) {
        return ENODEV;
    }
    hidraw_report_descriptor descriptor{};
    // HIDIOCGRDESC takes the number of bytes to copy from this field, so it must be set before the
    // call.
    descriptor.size = static_cast<std::uint32_t>(size);
    if (::ioctl(fd, HIDIOCGRDESC, &descriptor) != 0 || descriptor.size > HID_MAX_DESCRIPTOR_SIZE) {
        return ENODEV;
    }
    // hidraw_devinfo holds the IDs as signed 16-bit values: 0xB370 arrives as -19600, and the cast
    // restores it for the comparison.
    return JudgeHidrawNode(
        identity, static_cast<std::uint16_t>(info.vendor), static_cast<std::uint16_t>(info.product),
        std::span<const std::uint8_t>(descriptor.value, descriptor.size), numbering);
}

}  // namespace

std::int32_t HidrawDeviceOpener::open(const std::string& interfacePath, ReportDirection direction,
                                      ReportHandle* handle, ReportNumbering* numbering) {
    *handle = kNoReportHandle;
    const auto node = HidNodeFromInterfacePath(interfacePath);
    const auto identity = HidIdentityFromInterfacePath(interfacePath);
    if (!node || !identity) return ENOENT;
    // Opened without blocking so that a path naming something else (a FIFO, say) cannot hold the
    // worker before the node is checked; blocking mode is restored for the checked node.
    const int access = direction == ReportDirection::Write ? O_WRONLY : O_RDONLY;
    const int opened = ::open(node->c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (opened < 0) return errno;
    std::int32_t r = checkHidrawNode(opened, *identity, numbering);
    if (r == 0) {
        const int flags = ::fcntl(opened, F_GETFL);
        // F_SETFL replaces the status flags as a whole, so the current ones are read first and
        // only O_NONBLOCK is dropped.
        if (flags < 0 || ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK) != 0) r = errno;
    }
    // The error is already in `r`, so close() may overwrite errno; `handle` still holds
    // kNoReportHandle.
    if (r != 0) {
        ::close(opened);
        return r;
    }
    *handle = opened;
    return 0;
}

}  // namespace tarvik
