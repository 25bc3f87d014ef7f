// tarvik-diagnose-cli.exe: the tool in the console, on the real adapter through the HID class
// driver, the set-up services and device notifications.

#include "cli/terminal_program.h"
#include "cli/win/utf8_arguments.h"
#include "platform/device_installation.h"
#include "platform/device_notifications.h"
#include "platform/hid_interface_source.h"
#include "platform/keep_awake.h"
#include "platform/single_instance.h"
#include "platform/win/device_notification_window.h"
#include "platform/win/execution_state_hold.h"
#include "platform/win/install_events_queue.h"
#include "platform/win/setupdi_interface_source.h"

int wmain(int argc, wchar_t** argv) {
    tarvik::cli::Utf8Arguments args(argc, argv);
    tarvik::cli::RunTerminalProgram(
        args.argc(), args.argv(), "tarvik-diagnose-cli", tarvik::kToolInstanceLockName,
        [](tarvik::DescriptorWatcher&, std::string*) {
            // The services discovery calls on; they live until the process ends. The
            // notification window lives on this thread, whose main loop dispatches its messages.
            tarvik::InstallHidInterfaceSource(new tarvik::SetupDiInterfaceSource);
            tarvik::InstallDeviceInstallationQueue(new tarvik::InstallEventsQueue);
            tarvik::InstallDeviceNotificationService(new tarvik::DeviceNotificationWindow);
            tarvik::InstallKeepAwakeService(new tarvik::ExecutionStateHold);
            return 0;
        });
}
