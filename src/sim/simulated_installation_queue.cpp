/*
 * Turns the adapter's installation-pending state into a wait result, read afresh on each call.
 */
#include "sim/simulated_installation_queue.h"

#include "platform/message_numbers.h"

namespace tarvik::sim {

std::int32_t SimulatedInstallationQueue::waitNoPendingInstallEvents(std::uint32_t /*limitMs*/) {
    return adapter_.installationPending() ? kWaitTimeout : kWaitObject0;
}

}  // namespace tarvik::sim
