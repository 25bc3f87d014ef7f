// tarvik-diagnose: the tool on the real adapter, through hidraw and libudev.

#include <QApplication>

#include "platform/device_installation.h"
#include "platform/device_notifications.h"
#include "platform/hid_interface_source.h"
#include "platform/linux/udev_device_notifications.h"
#include "platform/linux/udev_hid_interface_source.h"
#include "platform/linux/udev_installation_queue.h"
#include "platform/qt/qt_descriptor_watcher.h"
#include "ui/program_entry.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarvik-diagnose"));
    QApplication::setDesktopFileName(QStringLiteral("com.tarvik.Diagnose"));

    // The services discovery calls on; they live until the process ends.
    tarvik::UdevHidInterfaceSource interfaces;
    tarvik::InstallHidInterfaceSource(&interfaces);
    tarvik::UdevInstallationQueue installations;
    tarvik::InstallDeviceInstallationQueue(&installations);
    tarvik::QtDescriptorWatcher watcher;
    tarvik::UdevDeviceNotifications notifications(watcher);
    tarvik::InstallDeviceNotificationService(&notifications);

    return tarvik::RunProgramEntry();
}
