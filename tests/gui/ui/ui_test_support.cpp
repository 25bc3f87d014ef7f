/*
 * Drives the program's windows from inside a test while a modal run holds the thread. A repeating
 * poll timer searches Qt's top-level widgets by native title and hands the matching kit window to
 * the test's callback, which can send clicks and keys through the native widget. A single-shot
 * guard timer fails the test and closes windows when the expected one does not turn up. Both
 * timers must be started before the blocking call, because its event loop is what dispatches them.
 * The main window is handled apart: it is built once and shared by all callers in the process.
 */
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "kit/qt/services.h"
#include "kit/qt/types.h"
#include "kit/qt/window.h"
#include "kit/strings.h"
#include "platform/device_notifications.h"
#include "support/temp_folder.h"
#include "ui/main_wnd.h"

namespace tarvik::test {
namespace {

// Whether the native window carries this title.
bool HasTitle(const QWidget* widget, std::u16string_view title) {
    return kit::ToView(widget->windowTitle()) == title;
}

// Matches two native titles only, so the main window is never counted as a dialog or closed along
// with them.
bool IsDialog(const QWidget* widget) {
    const QString title = widget->windowTitle();
    return widget->isVisible() && (title == u"MessageBoxDlg" || title == u"ProgressDlg");
}

bool DialogsUp() {
    const auto widgets = QApplication::topLevelWidgets();
    return std::any_of(widgets.begin(), widgets.end(), IsDialog);
}

// Closes the program's dialogs that are still up, as the system would: their modal runs end.
void CloseDialogs() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (IsDialog(widget)) widget->close();
    }
}

// Accepts the registration, so the main window does not warn that hot-plug cannot be followed.
class AcceptingNotifications : public DeviceNotificationService {
public:
    bool registerNotification(WindowHandle, const DeviceInterfaceBroadcast&) override {
        return true;
    }
};

}  // namespace

kit::LayoutWindow* VisibleWindow(std::u16string_view title) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && HasTitle(widget, title)) {
            // A widget with the right title but no kit window behind it is passed over, and the
            // search goes on.
            if (auto* window = kit::WindowOfWidget(widget)) return window;
        }
    }
    return nullptr;
}

int WhileModal(std::u16string_view title, const std::function<int()>& show,
               const std::function<void(kit::LayoutWindow&)>& answer) {
    bool answered = false;
    // The callbacks capture locals by reference. The timers are locals too, so leaving the
    // function drops their connections before a callback could touch a dead variable.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (answered) return;
        if (kit::LayoutWindow* window = VisibleWindow(title)) {
            // Set before the answer runs, so that a guard firing during a slow answer does not
            // report the window as missing.
            answered = true;
            answer(*window);
        }
    });
    // An upper bound, so a window that never appears fails the test instead of hanging it.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (answered) return;
        ADD_FAILURE() << "no window titled " << kit::ToUtf8(title) << " appeared";
        // Stops the polling and also satisfies the check after the run, so a missing window is
        // reported once, not twice.
        answered = true;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && HasTitle(widget, title)) widget->close();
        }
    });
    poll.start();
    guard.start(20000);
    const int result = show();
    EXPECT_TRUE(answered);
    return result;
}

int WhileModals(const std::function<int()>& show, const std::vector<ModalStep>& steps) {
    std::size_t next = 0;
    // Two boxes in a row may share a title, and an answered one may still be visible at the next
    // tick; the handle tells them apart.
    std::set<WindowHandle> answered;  // handles are never reused
    bool gaveUp = false;
    QTimer poll;
    poll.setInterval(5);
    // An upper bound per step, so a window that never appears fails the test instead of hanging.
    QTimer guard;
    guard.setSingleShot(true);
    guard.setInterval(20000);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (gaveUp || next >= steps.size()) return;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible() || !HasTitle(widget, steps[next].title)) continue;
            kit::LayoutWindow* window = kit::WindowOfWidget(widget);
            if (window == nullptr || answered.count(window->handle()) != 0) continue;
            answered.insert(window->handle());
            // The step is counted and the guard restarted before the answer runs, so whatever is
            // dispatched meanwhile sees this step as done. Each step thus gets its own 20 seconds.
            const ModalStep& step = steps[next++];
            guard.start();
            step.answer(*window);
            // One window per tick: after the last step `next` equals the number of steps, and
            // going on with the loop would read past the end of the list.
            return;
        }
    });
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (next < steps.size()) {
            ADD_FAILURE() << "step " << next << ": no window titled "
                          << kit::ToUtf8(steps[next].title) << " appeared";
            gaveUp = true;
            CloseDialogs();
        } else if (DialogsUp()) {
            ADD_FAILURE() << "a window nobody expected stayed up";
            CloseDialogs();
        } else {
            // All steps are done and no dialog is up, but `show` is still working: look again
            // after another interval.
            guard.start();
        }
    });
    poll.start();
    guard.start();
    const int result = show();
    // Also catches a `show` that returns early, for example after opening one window of two.
    EXPECT_EQ(next, steps.size()) << "windows answered";
    return result;
}

void ClickAt(kit::LayoutWindow& window, QPoint point) {
    QTest::mouseMove(kit::WidgetOf(window), point);
    QTest::mouseClick(kit::WidgetOf(window), Qt::LeftButton, {}, point);
}

void PressKey(kit::LayoutWindow& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(kit::WidgetOf(window), key, modifiers);
}

void ClickControl(kit::LayoutWindow& window, std::u16string_view name) {
    // The click point comes from the control's position, so a pending layout has to be applied
    // before that is read.
    window.applyPendingLayout();
    kit::Control* control = window.findControl(name);
    if (control == nullptr) {
        ADD_FAILURE() << "no control " << kit::ToUtf8(name);
        return;
    }
    ClickAt(window, kit::ToQRect(control->pos()).center());
}

std::u16string ControlText(kit::LayoutWindow& window, std::u16string_view name) {
    kit::Control* control = window.findControl(name);
    // The marker keeps a missing control distinct from one with empty text, and names it in a
    // failed comparison.
    return control != nullptr ? control->text() : u"<no control " + std::u16string(name) + u">";
}

CMainWnd* MainWindow() {
    // The initialiser runs on the first call only. The runtime folder and the notification service
    // have to be in place before the window is created. The window is never deleted here, so state
    // that one test leaves in it is still there for the next.
    static CMainWnd* const window = [] {
        // The session's runtime folder (the single-instance lock lives there), gone at exit.
        static const tarvik::testing::TempFolder runtime("ui-tests");
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        static AcceptingNotifications notifications;
        InstallDeviceNotificationService(&notifications);
        kit::EnsureQtServices();
        auto* created = new CMainWnd;
        created->create(0, u"Tarvik Manager");
        created->show();
        return created;
    }();
    return window;
}

}  // namespace tarvik::test
