/*
 * Keeps the process-wide pointer to the installation queue, null until one is installed; the queue
 * is never deleted here.
 */
#include "platform/device_installation.h"

#include <atomic>

namespace tarvik {
namespace {
std::atomic<DeviceInstallationQueue*> installedQueue{nullptr};
}

void InstallDeviceInstallationQueue(DeviceInstallationQueue* queue) {
    installedQueue.store(queue);
}

DeviceInstallationQueue* CurrentDeviceInstallationQueue() { return installedQueue.load(); }

}  // namespace tarvik
