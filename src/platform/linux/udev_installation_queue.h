#pragma once

#include "platform/device_installation.h"

// Pending device installations, read from the udev daemon's event queue.
namespace tarvik {

class UdevInstallationQueue final : public DeviceInstallationQueue {
public:
    // Pending while the daemon's queue holds events. Without a daemon nothing ever is. The queue
    // is looked at once, at once: the answer never takes longer than the limit, and the settle
    // timer asks again a period later.
    std::int32_t waitNoPendingInstallEvents(std::uint32_t limitMs) override;
};

}  // namespace tarvik
