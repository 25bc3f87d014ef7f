#pragma once

#include <libudev.h>

#include <memory>

// Owning references to libudev objects, so that every object is released on every path.
// Objects that libudev hands out without a new reference (a device's parent) are not wrapped.
namespace tarvik {

struct UdevUnref {
    void operator()(udev* p) const { udev_unref(p); }
    void operator()(udev_device* p) const { udev_device_unref(p); }
    void operator()(udev_enumerate* p) const { udev_enumerate_unref(p); }
    void operator()(udev_monitor* p) const { udev_monitor_unref(p); }
    void operator()(udev_queue* p) const { udev_queue_unref(p); }
};

template <typename T>
using UdevRef = std::unique_ptr<T, UdevUnref>;

// Whether a udev daemon runs. Without one, nothing processes device events: the kernel's events
// are all there is, and nothing is ever queued.
bool UdevDaemonRuns(udev* context);

}  // namespace tarvik
