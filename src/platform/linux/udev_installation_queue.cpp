/*
 * Turns the state of udev's queue into a wait result without waiting: kWaitFailed when libudev
 * gives no context or queue, kWaitTimeout while events are pending, otherwise kWaitObject0.
 */
#include "platform/linux/udev_installation_queue.h"

#include "platform/linux/udev_ref.h"
#include "platform/message_numbers.h"

namespace tarvik {

std::int32_t UdevInstallationQueue::waitNoPendingInstallEvents(std::uint32_t /*limitMs*/) {
    UdevRef<udev> context(udev_new());
    if (!context) return kWaitFailed;
    UdevRef<udev_queue> queue(udev_queue_new(context.get()));
    if (!queue) return kWaitFailed;
    if (udev_queue_get_udev_is_active(queue.get()) == 0) return kWaitObject0;
    return udev_queue_get_queue_is_empty(queue.get()) != 0 ? kWaitObject0 : kWaitTimeout;
}

}  // namespace tarvik
