#pragma once

#include "platform/device_installation.h"

namespace tarvik {

// Pending device installations as the configuration manager tells them
// (CMP_WaitNoPendingInstallEvents).
class InstallEventsQueue : public DeviceInstallationQueue {
  public:
    std::int32_t waitNoPendingInstallEvents(std::uint32_t limitMs) override;
};

}  // namespace tarvik
