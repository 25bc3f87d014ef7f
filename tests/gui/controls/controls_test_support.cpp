#include "controls_test_support.h"

#include "ui/main_wnd.h"

namespace tarvik::test {

std::unique_ptr<kit::Control> MainWindowFactory(std::u16string_view element) {
    // Only the factory is used: the window is never created, so nothing of its start runs.
    CMainWnd mainWindow;
    return mainWindow.createControl(element);
}

FactoryWindow::FactoryWindow(const std::string& xml) : TestWindow(xml.c_str()) {
    factory = [](std::u16string_view element) { return MainWindowFactory(element); };
    passEverything = true;
}

void FactoryWindow::notify(kit::Notification& notification) {
    seen.push_back(
        {notification.type, notification.sender, notification.wParam, notification.lParam});
    TestWindow::notify(notification);
}

}  // namespace tarvik::test
