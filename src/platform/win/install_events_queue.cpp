#include "platform/win/install_events_queue.h"

#include <windows.h>

#include <cfgmgr32.h>

#include "platform/message_numbers.h"

namespace tarvik {

std::int32_t InstallEventsQueue::waitNoPendingInstallEvents(std::uint32_t limitMs) {
    // Declared by the SDK only under its CM_ name, which the header maps onto this function.
    switch (CM_WaitNoPendingInstallEvents(limitMs)) {
        case WAIT_OBJECT_0:
            return kWaitObject0;
        case WAIT_TIMEOUT:
            return kWaitTimeout;
        default:
            return kWaitFailed;
    }
}

}  // namespace tarvik
