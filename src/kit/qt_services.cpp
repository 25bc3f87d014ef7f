#include "kit/qt_services.h"

#include "kit/qt_message_router.h"
#include "platform/qt/qt_timer_service.h"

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
