#pragma once

class QWidget;

// The Qt side of a layout window, for the program's own Qt code (a file dialog over the main
// window) and for tests that drive a window with Qt's events. Qt back end only.
namespace tarvik::kit {

class LayoutWindow;

// The widget that is the window's native window; nullptr before create() and once the window is
// destroyed.
QWidget* WidgetOf(const LayoutWindow& window);

// The layout window whose native window `widget` is, or nullptr (also for a widget that is no
// layout window's, and for one whose window is destroyed).
LayoutWindow* WindowOfWidget(const QWidget* widget);

}  // namespace tarvik::kit
