#pragma once

#include <QPoint>
#include <Qt>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/layout_window.h"

namespace tarvik {
class CMainWnd;
}

// Driving the program's modal windows from a test: a modal run blocks the test's thread, so the
// answer is given from a timer that the modal loop itself dispatches.
namespace tarvik::test {

// The visible kit window with this native title, or nullptr.
kit::LayoutWindow* VisibleWindow(std::u16string_view title);

// Runs `show` (which blocks in a modal window titled `title`) and applies `answer` to that window
// once it is up. Returns what `show` returned. Fails the test when the window never appears.
int WhileModal(std::u16string_view title, const std::function<int()>& show,
               const std::function<void(kit::LayoutWindow&)>& answer);

// One window of a series that WhileModals answers: the first visible window with this title that
// no earlier step has answered.
struct ModalStep {
    std::u16string title;
    std::function<void(kit::LayoutWindow&)> answer;
};

// Runs `show` and answers the modal windows it opens, one step after the other. Returns what
// `show` returned. Fails the test when a step's window does not appear, or when a message box or
// progress dialog is still up long after the last step, and then closes those windows so that
// `show` can return.
int WhileModals(const std::function<int()>& show, const std::vector<ModalStep>& steps);

// A left click at a point of a window's client area, through the native window's input.
void ClickAt(kit::LayoutWindow& window, QPoint point);

// A key press on the window, through the native window's input.
void PressKey(kit::LayoutWindow& window, Qt::Key key, Qt::KeyboardModifiers modifiers = {});

// A left click on the first control of that name (a row's button, say); fails the test when the
// window has no such control.
void ClickControl(kit::LayoutWindow& window, std::u16string_view name);

// The text of the named control, or a marker when the window has no such control.
std::u16string ControlText(kit::LayoutWindow& window, std::u16string_view name);

// The process's one main window, opened (and shown) on first use the way the program entry opens
// it, with a private runtime directory so that the single-instance lock of another run does not
// matter. A second main window in one process would take itself for a second copy.
CMainWnd* MainWindow();

}  // namespace tarvik::test
