#include "platform/hidraw_device_opener.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/hid_interface_path.h"

namespace tarvik {
namespace {

// Checks that an open descriptor is a hidraw node: a character device that answers the hidraw
// identity request. Returns 0 or an errno value.
std::int32_t checkHidrawNode(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    if (!S_ISCHR(st.st_mode)) return ENODEV;
    hidraw_devinfo info{};
    if (::ioctl(fd, HIDIOCGRAWINFO, &info) != 0) return ENODEV;
    return 0;
}

}  // namespace

std::int32_t HidrawDeviceOpener::open(const std::string& interfacePath, ReportDirection direction,
                                      ReportHandle* handle) {
    *handle = kNoReportHandle;
    const auto node = HidNodeFromInterfacePath(interfacePath);
    if (!node) return ENOENT;
    // Opened without blocking so that a path naming something else (a FIFO, say) cannot hold the
    // worker before the node is checked; blocking mode is restored for the checked node.
    const int access = direction == ReportDirection::Write ? O_WRONLY : O_RDONLY;
    const int opened = ::open(node->c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (opened < 0) return errno;
    std::int32_t r = checkHidrawNode(opened);
    if (r == 0) {
        const int flags = ::fcntl(opened, F_GETFL);
        if (flags < 0 || ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK) != 0) r = errno;
    }
    if (r != 0) {
        ::close(opened);
        return r;
    }
    *handle = opened;
    return 0;
}

}  // namespace tarvik
