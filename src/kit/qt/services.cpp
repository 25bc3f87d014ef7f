#include "kit/qt/services.h"

#include "platform/qt/message_router.h"
#include "platform/qt/timer_service.h"

namespace tarvik::kit {

void EnsureQtServices() {
    static const bool installed = [] {
        // Never destroyed: the link worker may post while the process ends.
        InstallWindowMessageRouter(new QtWindowMessageRouter);
        if (CurrentTimerService() == nullptr) InstallTimerService(new tarvik::QtTimerService);
        return true;
    }();
    (void)installed;
}

}  // namespace tarvik::kit
