#pragma once

#include <QString>
#include <functional>

#include "kit/layout_window.h"

// Driving the program's modal windows from a test: a modal run blocks the test's thread, so the
// answer is given from a timer that the modal loop itself dispatches.
namespace tarvik::test {

// The visible kit window with this native title, or nullptr.
kit::LayoutWindow* VisibleWindow(const QString& title);

// Runs `show` (which blocks in a modal window titled `title`) and applies `answer` to that window
// once it is up. Returns what `show` returned. Fails the test when the window never appears.
int WhileModal(const QString& title, const std::function<int()>& show,
               const std::function<void(kit::LayoutWindow&)>& answer);

// A left click at a point of a window's client area, through the native window's input.
void ClickAt(kit::LayoutWindow& window, QPoint point);

// A key press on the window, through the native window's input.
void PressKey(kit::LayoutWindow& window, Qt::Key key, Qt::KeyboardModifiers modifiers = {});

// The text of the named control, or a marker when the window has no such control.
QString ControlText(kit::LayoutWindow& window, const QString& name);

}  // namespace tarvik::test
