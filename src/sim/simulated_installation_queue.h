#pragma once

#include "platform/device_installation.h"
#include "sim/simulated_adapter.h"

// Pending installations in the simulated program: the simulated adapter's installation-pending
// time after its latest plug-in.
namespace tarvik::sim {

class SimulatedInstallationQueue final : public DeviceInstallationQueue {
  public:
    explicit SimulatedInstallationQueue(const SimulatedAdapter& adapter) : adapter_(adapter) {}

    // kWaitTimeout (258) while the adapter is still being installed, else kWaitObject0 (0).
    // Answers at once, without using the limit: the settle timer asks again a period later.
    std::int32_t waitNoPendingInstallEvents(std::uint32_t limitMs) override;

  private:
    const SimulatedAdapter& adapter_;
};

}  // namespace tarvik::sim
