// tarvik-diagnose-cli: the tool in the terminal, on the real adapter through hidraw and libudev.

#include "cli/terminal_program.h"
#include "platform/single_instance.h"
#include "platform/device_installation.h"
#include "platform/device_notifications.h"
#include "platform/hid_interface_source.h"
#include "platform/keep_awake.h"
#include "platform/linux/logind_inhibitor.h"
#include "platform/linux/udev_device_notifications.h"
#include "platform/linux/udev_hid_interface_source.h"
#include "platform/linux/udev_installation_queue.h"

int main(int argc, char** argv) {
    tarvik::cli::RunTerminalProgram(
        argc, argv, "tarvik-diagnose-cli", tarvik::kToolInstanceLockName,
        [](tarvik::DescriptorWatcher& watcher, std::string*) {
            // The services discovery calls on; they live until the process ends.
            tarvik::InstallHidInterfaceSource(new tarvik::UdevHidInterfaceSource);
            tarvik::InstallDeviceInstallationQueue(new tarvik::UdevInstallationQueue);
            tarvik::InstallDeviceNotificationService(new tarvik::UdevDeviceNotifications(watcher));
            tarvik::InstallKeepAwakeService(new tarvik::LogindInhibitor);
            return 0;
        });
}
