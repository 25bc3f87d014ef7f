#include "discovery/settle_timer.h"

#include "discovery/adapter_discovery.h"
#include "link/adapter_link.h"
#include "link/link_messages.h"
#include "platform/device_installation.h"
#include "platform/thread_messages.h"
#include "platform/timers.h"

namespace tarvik {
namespace {

// A process without an installation queue has nothing pending.
std::int32_t WaitNoPendingInstallEvents() {
    DeviceInstallationQueue* queue = CurrentDeviceInstallationQueue();
    if (queue == nullptr) return kWaitObject0;
    return queue->waitNoPendingInstallEvents(kInstallationWaitLimitMs);
}

}  // namespace

void RestartSettleTimer(WindowHandle window) {
    TimerService* timers = CurrentTimerService();
    if (timers == nullptr) return;
    timers->killTimer(window, ADAPTER_SETTLE_TIMER_ID);
    timers->setTimer(window, ADAPTER_SETTLE_TIMER_ID, kSettlePeriodMs, &SettleTimerProc);
}

void StopSettleTimer(WindowHandle window) {
    TimerService* timers = CurrentTimerService();
    if (timers == nullptr) return;
    timers->killTimer(window, ADAPTER_SETTLE_TIMER_ID);
}

void SettleTimerProc(WindowHandle window, std::uint32_t /*message*/, std::uintptr_t timerId,
                     std::uint32_t /*time*/) {
    if (timerId != ADAPTER_SETTLE_TIMER_ID) return;
    const std::int32_t pending = WaitNoPendingInstallEvents();
    if (pending == kWaitObject0) {
        StopSettleTimer(window);
        PostMessageToThread(AdapterLink.workerThread, WM_LINK_DIAGNOSE, 0,
                            static_cast<std::intptr_t>(window));
    } else if (pending == kWaitFailed) {
        // Given up until the adapter arrives again.
        StopSettleTimer(window);
    }
    // Anything else: installation still pending; the timer asks again next period.
}

}  // namespace tarvik
