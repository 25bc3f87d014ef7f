// tarvik-diagnose: the tool on the real adapter, through hidraw and libudev.

#include <QApplication>

#include "link/support_log.h"
#include "platform/device_installation.h"
#include "platform/device_notifications.h"
#include "platform/hid_interface_source.h"
#include "platform/keep_awake.h"
#include "platform/linux/logind_inhibitor.h"
#include "platform/linux/udev_device_notifications.h"
#include "platform/linux/udev_hid_interface_source.h"
#include "platform/linux/udev_installation_queue.h"
#include "platform/qt/descriptor_watcher.h"
#include "platform/single_instance.h"
#include "ui/command_line.h"
#include "ui/main_wnd.h"
#include "ui/program_entry.h"
#include "ui/qt/window_system_start.h"

namespace {

// The name heads usage errors, the version output and a failed window start; the summary appears
// in the help text.
constexpr tarvik::ProgramDescription kProgram{
    "tarvik-diagnose",
    "Tarvik Manager: saves the USB enumeration data a Tarvik adapter captured as a test report."};

}  // namespace

int main(int argc, char** argv) {
    tarvik::ProgramOptions options;
    // Parsed before the window system starts, so --help, --version and a usage error work without
    // a display.
    if (const int exitCode = tarvik::ParseCommandLine(argc, argv, kProgram, &options);
        exitCode != tarvik::kRunProgram) {
        return exitCode;
    }
    // ParseCommandLine's own core application is already gone here; Qt allows just one application
    // object at a time. Declared ahead of the services, this one is destroyed after them.
    const auto application = tarvik::StartWindowSystemOrExit(argc, argv, kProgram.name);
    QApplication::setApplicationName(QStringLiteral("tarvik-diagnose"));
    QApplication::setDesktopFileName(QStringLiteral("com.tarvik.Diagnose"));
    if (options.verbose) tarvik::LogSupportEventsToStderr(kProgram.name);

    // The services discovery calls on; they live until the process ends.
    tarvik::UdevHidInterfaceSource interfaces;
    // Each install call receives the address of a local in main, which stays valid while
    // RunProgramEntry runs below.
    tarvik::InstallHidInterfaceSource(&interfaces);
    tarvik::UdevInstallationQueue installations;
    tarvik::InstallDeviceInstallationQueue(&installations);
    tarvik::QtDescriptorWatcher watcher;
    // Built on the watcher, so it is declared after it and destroyed before it.
    tarvik::UdevDeviceNotifications notifications(watcher);
    tarvik::InstallDeviceNotificationService(&notifications);
    tarvik::LogindInhibitor keepAwake;
    tarvik::InstallKeepAwakeService(&keepAwake);

    // Blocks until the main window closes, so the services above stay installed throughout.
    return tarvik::RunProgramEntry(tarvik::kToolInstanceLockName);
}
