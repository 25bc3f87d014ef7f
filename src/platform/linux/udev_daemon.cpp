/*
 * Asks libudev whether a udev daemon is active; no queue counts as none.
 */
#include "platform/linux/udev_ref.h"

namespace tarvik {

bool UdevDaemonRuns(udev* context) {
    UdevRef<udev_queue> queue(udev_queue_new(context));
    return queue != nullptr && udev_queue_get_udev_is_active(queue.get()) != 0;
}

}  // namespace tarvik
