#include "platform/timers.h"

#include <atomic>

namespace tarvik {
namespace {
std::atomic<TimerService*> installedService{nullptr};
}

void InstallTimerService(TimerService* service) { installedService.store(service); }

TimerService* CurrentTimerService() { return installedService.load(); }

}  // namespace tarvik
