#pragma once

#include <QWidget>

#include "kit/frame_drag.h"

// The native side of a layout window: a frameless top-level widget that forwards painting and
// size changes to its LayoutWindow, translates Qt's input into the classic input messages, lets
// the caption band and the sizebox edges move and resize the window, and turns the system's close
// request (Alt+F4, the window manager's close) into a sent kWmClose.
namespace tarvik::kit {

class LayoutWindow;

class WindowHost final : public QWidget {
public:
    explicit WindowHost(LayoutWindow* window);

    // Cuts the link to the LayoutWindow once its window is destroyed; the widget then only
    // waits for its deferred deletion.
    void detach() { window_ = nullptr; }

    // Asks for a layout pass on the event loop; repeated requests before it runs coalesce.
    void requestLayout();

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
    // Tab is input for the controls, not focus travel between widgets.
    bool focusNextPrevChild(bool) override { return false; }

private:
    void sendMouse(std::uint32_t message, const QMouseEvent* event);

    LayoutWindow* window_;
    FrameDrag drag_;
    bool layoutRequested_ = false;
};

}  // namespace tarvik::kit
