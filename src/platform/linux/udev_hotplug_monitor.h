#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/linux/hidraw_hotplug_paths.h"
#include "platform/linux/udev_ref.h"

// Follows hidraw nodes coming and going, through a udev monitor.
//
// The monitor listens on the "udev" netlink group when a udev daemon runs: its events come after
// the daemon has applied the rules (the node's access rights included). Without a daemon nothing
// is ever sent on that group, so the monitor listens to the kernel's own events instead.
//
// The monitor receives from the moment start() returns; events queue in its socket until
// drainEvents() takes them. Its descriptor becomes readable when events wait: watch it from the
// main thread's event loop and drain on each wake-up. Not thread-safe: one thread uses it.
namespace tarvik {

class UdevHotplugMonitor {
public:
    // Called with kDbtDeviceArrival or kDbtDeviceRemoveComplete and the interface path.
    using ChangeCallback = std::function<void(std::uintptr_t event, const std::string& path)>;

    // Creates the monitor and starts receiving. Nothing when libudev cannot.
    static std::unique_ptr<UdevHotplugMonitor> start();

    // Readable while events wait.
    int fd() const;

    // "udev" or "kernel": where the events come from.
    std::string_view source() const { return source_; }

    // Takes every event that waits now, without blocking, and reports the interface changes they
    // mean, in order.
    void drainEvents(const ChangeCallback& callback);

private:
    UdevHotplugMonitor(UdevRef<udev> context, UdevRef<udev_monitor> monitor,
                       std::string_view source);

    // Declared first so it is released last: the monitor uses the context.
    UdevRef<udev> context_;
    UdevRef<udev_monitor> monitor_;
    std::string_view source_;
    HidrawHotplugPaths paths_;
};

}  // namespace tarvik
