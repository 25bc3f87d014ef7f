/*
 * Supplies the millisecond clock for timer callbacks and holds the installed timer service as an
 * unowned atomic pointer, null until one is installed.
 */
#include "platform/timers.h"

#include <atomic>
#include <chrono>

namespace tarvik {
namespace {
std::atomic<TimerService*> installedService{nullptr};
}

std::uint32_t TimerTimeNow() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so the time wraps to 0 every 2^32 ms, about 49.7 days.
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void InstallTimerService(TimerService* service) { installedService.store(service); }

TimerService* CurrentTimerService() { return installedService.load(); }

}  // namespace tarvik
