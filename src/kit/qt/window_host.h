#pragma once

#include <QWidget>

#include "kit/qt/frame_drag.h"
#include "kit/qt/types.h"
#include "kit/window_backend.h"

// The native side of a layout window on Qt (its WindowBackend): a frameless top-level widget that
// forwards painting and size changes to its LayoutWindow, translates Qt's input into the classic
// input messages, lets the caption band and the sizebox edges move and resize the window, and
// turns the system's close request (Alt+F4, the window manager's close) into a sent kWmSysCommand
// / kScClose.
//
// What it tells the window system (X11 and Wayland alike, through Qt):
// [X] every window carries the program's icon (resource "ICON" 1, a PNG), when the program has one
// [X] an owned window is a dialog transient for its owner; on X11 it also keeps out of task lists
//     and pagers (_NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER)
// [X] a modal run is modal to its owner (_NET_WM_STATE_MODAL on X11), and activating the disabled
//     owner brings the run's window forward
// [X] a window never starts larger than the available area of its screen
// [ ] Wayland has no protocol for task-list hints in Qt 6.4; the compositor decides from the
//     parent relation alone
namespace tarvik::kit {

class LayoutWindow;

class WindowHost final : public QWidget, public WindowBackend {
public:
    // `ownerHost` is the owner's native window for an owned window, else nullptr. The class name
    // becomes the widget's object name.
    WindowHost(LayoutWindow* window, WindowHost* ownerHost, std::u16string_view className);
    // Tells a LayoutWindow it is still attached to that its native window is gone.
    ~WindowHost() override;

    // The layout window this widget carries; nullptr once it has let it go.
    LayoutWindow* window() const { return window_; }

    // ---- WindowBackend.
    void setTitle(std::u16string_view title) override;
    // Each held within the available area of the screen, so that caption and close button stay
    // reachable on a small or scaled screen.
    void setSizes(Size size, Size minimum) override;
    void setModalToOwner(bool modal) override;
    void showNormal() override { QWidget::showNormal(); }
    void showMinimized() override { QWidget::showMinimized(); }
    void showMaximized() override { QWidget::showMaximized(); }
    void activate() override;
    void bringForward() override;
    void takeFocus() override;
    bool isEnabled() const override { return QWidget::isEnabled(); }
    void setEnabled(bool enabled) override { QWidget::setEnabled(enabled); }
    bool isOnScreen() const override { return isVisible() && !isMinimized(); }
    bool isResizable() const override { return !isMaximized() && !isFullScreen(); }
    // Qt lays out in device-independent pixels already: they are the layout's pixels.
    double scale() const override { return devicePixelRatioF(); }
    Size clientSize() const override { return ToSize(size()); }
    Rect frameGeometry() const override { return ToRect(QWidget::frameGeometry()); }
    Rect workArea() const override;
    void moveTo(Point topLeft) override { move(topLeft.x, topLeft.y); }
    Point mapFromScreen(Point screen) const override {
        return ToPoint(mapFromGlobal(ToQPoint(screen)));
    }
    void update(const Rect& rect) override { QWidget::update(ToQRect(rect)); }
    void updateAll() override { QWidget::update(); }
    // Repeated requests before the layout pass runs coalesce.
    void requestLayout() override;
    // Cuts the link to the LayoutWindow, hides the widget and deletes it later, from the event
    // loop: it may be inside one of its own event handlers now.
    void release() override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Tab is input for the controls, not focus travel between widgets.
    bool focusNextPrevChild(bool) override { return false; }

private:
    void sendMouse(std::uint32_t message, const QMouseEvent* event);

    LayoutWindow* window_;
    FrameDrag drag_;
    bool layoutRequested_ = false;
};

}  // namespace tarvik::kit
