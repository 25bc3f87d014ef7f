/*
 * Runs the udev backends against the machine's real devices, so expected values come from the file
 * system and not from constants. The hotplug checks act as the event loop themselves: they poll
 * the monitor's descriptor without waiting and go on only when no real event is queued. Receivers,
 * windows and interface sources are registered globally while being locals of a test, so each test
 * takes its own out again before it ends.
 */
#include <gtest/gtest.h>
#include <poll.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "discovery/adapter_discovery.h"
#include "link/adapter_link.h"
#include "platform/hid_interface_path.h"
#include "platform/linux/udev_device_notifications.h"
#include "platform/linux/udev_hid_interface_source.h"
#include "platform/linux/udev_hotplug_monitor.h"
#include "platform/linux/udev_installation_queue.h"
#include "platform/window_messages.h"

// The udev backends on the machine the tests run on. Whether a udev daemon runs and which hidraw
// nodes exist is read independently from the file system.
namespace tarvik {
namespace {

bool UdevDaemonIsRunning() { return std::filesystem::exists("/run/udev/control"); }

std::size_t HidrawNodesInSysfs() {
    std::error_code error;
    std::size_t count = 0;
    // The error_code forms keep a missing directory from throwing: on a machine without hidraw the
    // count is simply 0.
    for (auto it = std::filesystem::directory_iterator("/sys/class/hidraw", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        ++count;
    }
    return count;
}

// Walks the list by index until enumInterface() refuses, then compares the number of entries with
// sysfs. A second part runs the adapter search on the same source.
TEST(UdevHidInterfaceSourceTest, ListsEveryHidrawNodeByAnInterfacePath) {
    UdevHidInterfaceSource source;
    const HidInterfaceList list = source.makeList();
    ASSERT_NE(list, 0u);
    // Declared outside the loop because its final value, the first index refused, is the number of
    // interfaces.
    std::uint32_t count = 0;
    bool adapterListed = false;
    for (; source.enumInterface(list, count); ++count) {
        std::string path;
        // An interface without a readable path is passed over but still counted, as its node is in
        // sysfs as well.
        if (!source.interfacePath(list, count, &path)) continue;
        const auto node = HidNodeFromInterfacePath(path);
        ASSERT_TRUE(node.has_value()) << path;
        EXPECT_TRUE(node->starts_with("/dev/")) << *node;
        // Compared in upper case, so the spelling of the hexadecimal digits does not matter.
        adapterListed |= UpperCaseAscii(path).find("VID_0E3A&PID_B370") != std::string::npos;
    }
    EXPECT_EQ(count, HidrawNodesInSysfs());
    source.releaseList(list);
    // A released handle must be refused even for index 0.
    EXPECT_FALSE(source.enumInterface(list, 0));

    // The start-up scan on the real list finds the adapter only when it is plugged in.
    InstallHidInterfaceSource(&source);
    // Clears the shared path first, so that a path found afterwards can only stem from this
    // search.
    SetAdapterDevicePath("");
    FindPresentAdapter();
    EXPECT_EQ(!CopyAdapterDevicePath().empty(), adapterListed);
    // `source` is a local, so it is uninstalled before it is destroyed; the path is cleared for
    // the tests that follow.
    InstallHidInterfaceSource(nullptr);
    SetAdapterDevicePath("");
}

TEST(UdevInstallationQueueTest, NothingIsPendingWithoutAUdevDaemon) {
    UdevInstallationQueue queue;
    const std::int32_t answer = queue.waitNoPendingInstallEvents(1);
    // With a daemon, other devices may be settling just now, so 1 ms may or may not be enough and
    // both answers are right. Without one there is no queue to wait for.
    if (UdevDaemonIsRunning()) {
        EXPECT_TRUE(answer == kWaitObject0 || answer == kWaitTimeout) << answer;
    } else {
        EXPECT_EQ(answer, kWaitObject0);
    }
}

TEST(UdevHotplugMonitorTest, ListensWhereEventsComeFromAndNeverBlocks) {
    auto monitor = UdevHotplugMonitor::start();
    ASSERT_NE(monitor, nullptr);
    EXPECT_GE(monitor->fd(), 0);
    EXPECT_EQ(monitor->source(), UdevDaemonIsRunning() ? "udev" : "kernel");

    pollfd waiting{monitor->fd(), POLLIN, 0};
    // A poll with a limit of 0 looks without waiting. Draining is tried when nothing is queued: a
    // call that blocked would hang the test here. If a real event is already there, this part is
    // skipped, since its changes could not be foretold.
    if (poll(&waiting, 1, 0) == 0) {
        int changes = 0;
        monitor->drainEvents([&changes](std::uintptr_t, const std::string&) { ++changes; });
        EXPECT_EQ(changes, 0);
    }
}

// Keeps what it is asked to watch, so the test can play the event loop.
class RecordingWatcher : public DescriptorWatcher {
public:
    // Stores the callback without calling it; a test runs it by hand. Watching the same descriptor
    // again replaces the entry, so the map's size is the number of descriptors watched.
    bool watchReadable(int fd, std::function<void()> onReadable) override {
        watched[fd] = std::move(onReadable);
        return true;
    }
    void unwatch(int fd) override { watched.erase(fd); }
    std::map<int, std::function<void()>> watched;
};

class Inbox : public WindowMessageReceiver {
public:
    // Copies the name and class out of the record behind lParam, so that nothing received depends
    // on the sender's memory after the call. A message that carries no interface record is kept
    // under a marker name and would show in a comparison.
    void receiveMessage(const Message& message) override {
        const auto* record = AsDeviceInterfaceBroadcast(
            reinterpret_cast<const DeviceBroadcastHeader*>(message.lParam));
        received.push_back({message.window, message.number, message.wParam,
                            record ? std::string(record->name) : "<no interface record>",
                            record ? record->classId : DeviceClassId{}});
    }
    struct Received {
        WindowHandle window;
        std::uint32_t number;
        std::uintptr_t event;
        std::string name;
        DeviceClassId classId;
    };
    std::vector<Received> received;
};

TEST(UdevDeviceNotificationsTest, WatchesTheMonitorForHidInterfacesOnly) {
    Inbox inbox;
    const WindowHandle window = RegisterWindow(&inbox);
    RecordingWatcher watcher;
    DeviceInterfaceBroadcast hidFilter;
    hidFilter.classId = kHidInterfaceClass;
    DeviceInterfaceBroadcast otherClass;
    otherClass.classId.bytes[0] = 1;
    // Has the right class but another device type, so class and type are each shown to be checked.
    DeviceInterfaceBroadcast otherType = hidFilter;
    otherType.header.deviceType = 3;
    {
        // The inner block ends the service's life before the last check on the watcher, which must
        // outlive it.
        UdevDeviceNotifications notifications(watcher);
        EXPECT_FALSE(notifications.registerNotification(window, otherClass));
        EXPECT_FALSE(notifications.registerNotification(window, otherType));
        // A handle that was never given out: the filter is right, yet without a registered window
        // there must be no watch.
        EXPECT_FALSE(notifications.registerNotification(window + 1000, hidFilter));
        EXPECT_TRUE(watcher.watched.empty());

        ASSERT_TRUE(notifications.registerNotification(window, hidFilter));
        ASSERT_NE(notifications.monitor(), nullptr);
        ASSERT_EQ(watcher.watched.size(), 1u);
        EXPECT_EQ(watcher.watched.begin()->first, notifications.monitor()->fd());
        // A second registration shares the monitor.
        EXPECT_TRUE(notifications.registerNotification(window, hidFilter));
        EXPECT_EQ(watcher.watched.size(), 1u);

        pollfd waiting{notifications.monitor()->fd(), POLLIN, 0};
        if (poll(&waiting, 1, 0) == 0) {
            // Plays the event loop waking up for nothing: the callback has to return without
            // blocking and without a message to the window.
            watcher.watched.begin()->second();
            EXPECT_TRUE(inbox.received.empty());
        }
    }
    // Gone with the service: nothing is left watching a closed descriptor.
    EXPECT_TRUE(watcher.watched.empty());
    // The receiver is a local, so its window is taken out before it is destroyed.
    UnregisterWindow(window);
}

// No message loop runs in this test. Both messages are in the inbox right after the calls, which
// shows that the sending itself delivers them, in order.
TEST(DeviceChangeSendTest, TheWindowHasHandledTheChangeWhenTheSendReturns) {
    Inbox inbox;
    const WindowHandle window = RegisterWindow(&inbox);
    const std::string path = MakeHidInterfacePath("/dev/hidraw4", 0x0E3A, 0xB370);

    EXPECT_TRUE(SendDeviceInterfaceChange(window, kDbtDeviceArrival, kHidInterfaceClass, path));
    EXPECT_TRUE(
        SendDeviceInterfaceChange(window, kDbtDeviceRemoveComplete, kHidInterfaceClass, path));
    ASSERT_EQ(inbox.received.size(), 2u);
    EXPECT_EQ(inbox.received[0].window, window);
    EXPECT_EQ(inbox.received[0].number, kWmDeviceChange);
    EXPECT_EQ(inbox.received[0].event, kDbtDeviceArrival);
    EXPECT_EQ(inbox.received[0].name, path);
    EXPECT_EQ(inbox.received[0].classId, kHidInterfaceClass);
    EXPECT_EQ(inbox.received[1].event, kDbtDeviceRemoveComplete);
    EXPECT_EQ(inbox.received[1].name, path);

    UnregisterWindow(window);
    // Once the window is unregistered the send reports failure, and the count stays at 2 because
    // nothing reached the old receiver.
    EXPECT_FALSE(SendDeviceInterfaceChange(window, kDbtDeviceArrival, kHidInterfaceClass, path));
    EXPECT_EQ(inbox.received.size(), 2u);
}

}  // namespace
}  // namespace tarvik
