#include "platform/linux/udev_hotplug_monitor.h"

#include "platform/linux/udev_hidraw.h"

namespace tarvik {
namespace {

std::string_view TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

UdevHotplugMonitor::UdevHotplugMonitor(UdevRef<udev> context, UdevRef<udev_monitor> monitor,
                                       std::string_view source)
    : context_(std::move(context)), monitor_(std::move(monitor)), source_(source) {}

std::unique_ptr<UdevHotplugMonitor> UdevHotplugMonitor::start() {
    UdevRef<udev> context(udev_new());
    if (!context) return nullptr;
    const char* source = UdevDaemonRuns(context.get()) ? "udev" : "kernel";
    UdevRef<udev_monitor> monitor(udev_monitor_new_from_netlink(context.get(), source));
    if (!monitor) return nullptr;
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor.get()) < 0) {
        return nullptr;
    }
    return std::unique_ptr<UdevHotplugMonitor>(
        new UdevHotplugMonitor(std::move(context), std::move(monitor), source));
}

int UdevHotplugMonitor::fd() const { return udev_monitor_get_fd(monitor_.get()); }

void UdevHotplugMonitor::drainEvents(const ChangeCallback& callback) {
    // The monitor's socket does not block: no device means nothing waits any more.
    for (;;) {
        UdevRef<udev_device> device(udev_monitor_receive_device(monitor_.get()));
        if (!device) return;
        HidrawEvent event;
        event.action = TextOrEmpty(udev_device_get_action(device.get()));
        event.syspath = TextOrEmpty(udev_device_get_syspath(device.get()));
        event.devnode = TextOrEmpty(udev_device_get_devnode(device.get()));
        if (event.action == "add") {
            // The same rule as the start-up scan's (HidrawInterfacePath): a node that does not
            // carry the link's reports is no interface the link could use.
            if (!HidrawCarriesReportChannel(device.get())) continue;
            event.identity = HidrawUsbIdentity(device.get());
        }
        if (auto change = paths_.translate(event)) callback(change->event, change->path);
    }
}

}  // namespace tarvik
