#pragma once

#include <cstdint>

// Whether the system is still setting up devices that were just plugged in.
namespace tarvik {

class DeviceInstallationQueue {
public:
    virtual ~DeviceInstallationQueue() = default;

    // Waits at most `limitMs` for pending device installations to finish. Returns kWaitObject0
    // (0) when none is pending, kWaitTimeout (258) when some still is, kWaitFailed when the state
    // cannot be queried.
    virtual std::int32_t waitNoPendingInstallEvents(std::uint32_t limitMs) = 0;
};

// The process's queue; nullptr uninstalls it. A process without one has no pending
// installations. Main thread.
void InstallDeviceInstallationQueue(DeviceInstallationQueue* queue);
DeviceInstallationQueue* CurrentDeviceInstallationQueue();

}  // namespace tarvik
