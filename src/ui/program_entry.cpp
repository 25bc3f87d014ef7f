#include "ui/program_entry.h"

#include <memory>

#include "kit/window_backend.h"
#include "platform/terminal_signals.h"
#include "ui/main_wnd.h"

namespace tarvik {

int RunProgramEntry(std::string_view singleInstanceName) {
    // Started from a terminal (with --verbose, say), the program outlives a closed pipe there.
    IgnoreBrokenPipes();
    // The message router must be in place before the link worker can post.
    kit::EnsureWindowServices();

    auto mainWindow = std::make_unique<CMainWnd>(singleInstanceName);
    // Builds "Main_dlg.xml" from the skin archive and runs the initialisation (single instance,
    // discovery, the link worker); a layout that cannot be built ends the process with code 1.
    mainWindow->create(0, u"Tarvik Manager");
    // The close code of the main window is not used: closing it is the ordinary end.
    mainWindow->runModal();
    mainWindow.reset();
    return 0;
}

}  // namespace tarvik
