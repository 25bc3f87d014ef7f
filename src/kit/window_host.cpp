/*
 * Turns Qt's events for one frameless window into calls on its LayoutWindow. Input handlers pack
 * buttons, keys and position into a message and hand it to dispatchInput(), while layout requests
 * go through one posted event. A left press is offered to drag_ first, and while a drag is active,
 * moves and the release go to it instead of the controls. A dispatched message can lead to
 * detach(), so window_ is tested again before each further use within a handler.
 */
#include "kit/window_host.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "kit/input_messages.h"
#include "kit/input_translation.h"
#include "kit/layout_window.h"

namespace tarvik::kit {

WindowHost::WindowHost(LayoutWindow* window)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), window_(window) {
    // Without tracking, Qt reports moves only while a button is held, and mouseMoveEvent() could
    // not set the cursor for the frame's edges.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The controls paint every pixel themselves; Qt need not clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void WindowHost::requestLayout() {
    if (layoutRequested_) return;
    layoutRequested_ = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

bool WindowHost::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        // Cleared before the pass runs, so that a request made during it posts a new event instead
        // of being dropped by requestLayout().
        layoutRequested_ = false;
        if (window_ != nullptr) window_->applyPendingLayout();
        return true;
    }
    return QWidget::event(event);
}

void WindowHost::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (window_ == nullptr) return;
    window_->paintWindow(painter, event->rect());
}

void WindowHost::resizeEvent(QResizeEvent*) {
    if (window_ == nullptr) return;
    // Lays out at once instead of through requestLayout(), so the controls are already placed for
    // the new size when the window is next painted.
    window_->needLayout();
    window_->applyPendingLayout();
}

// The caller must have tested window_. Qt's buttons() is the state after the event, so a press
// includes its own button and a release does not.
void WindowHost::sendMouse(std::uint32_t message, const QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    window_->dispatchInput(message, MouseKeyState(event->buttons(), event->modifiers()),
                           PackPoint(p.x(), p.y()), event->modifiers());
}

void WindowHost::mousePressEvent(QMouseEvent* event) {
    if (window_ == nullptr) return;
    // Only a left press can start a drag; other buttons on the frame go on to the controls. The
    // drag takes the screen position because widget coordinates shift as the window moves.
    if (event->button() == Qt::LeftButton &&
        drag_.begin(this, window_->hitTest(event->position().toPoint()),
                    event->globalPosition().toPoint())) {
        return;  // a press on the frame belongs to the window, not to the controls
    }
    switch (event->button()) {
        case Qt::LeftButton: sendMouse(kWmLButtonDown, event); break;
        case Qt::RightButton: sendMouse(kWmRButtonDown, event); break;
        case Qt::MiddleButton: sendMouse(kWmMButtonDown, event); break;
        default: break;
    }
}

void WindowHost::mouseReleaseEvent(QMouseEvent* event) {
    // Comes before the window_ test, so a drag ends even after detach(). The release that ends one
    // is kept from the controls, which never saw its press.
    if (event->button() == Qt::LeftButton && drag_.end()) return;
    if (window_ == nullptr) return;
    switch (event->button()) {
        case Qt::LeftButton: sendMouse(kWmLButtonUp, event); break;
        case Qt::RightButton:
            sendMouse(kWmRButtonUp, event);
            // The handling of the button-up may have detached the window, and sendMouse() does not
            // test for that.
            if (window_ != nullptr) sendMouse(kWmContextMenu, event);
            break;
        case Qt::MiddleButton: sendMouse(kWmMButtonUp, event); break;
        default: break;
    }
}

void WindowHost::mouseDoubleClickEvent(QMouseEvent* event) {
    if (window_ == nullptr) return;
    // Qt delivers the second press of a double click here and not to mousePressEvent(), so on the
    // frame it neither starts a drag nor reaches the controls.
    if (event->button() == Qt::LeftButton &&
        window_->hitTest(event->position().toPoint()).kind != FrameHit::Kind::Client) {
        return;
    }
    switch (event->button()) {
        case Qt::LeftButton: sendMouse(kWmLButtonDblClk, event); break;
        case Qt::RightButton: sendMouse(kWmRButtonDblClk, event); break;
        case Qt::MiddleButton: sendMouse(kWmMButtonDblClk, event); break;
        default: break;
    }
}

void WindowHost::mouseMoveEvent(QMouseEvent* event) {
    if (drag_.active()) {
        if (event->buttons().testFlag(Qt::LeftButton)) {
            drag_.follow(this, event->globalPosition().toPoint());
            return;
        }
        drag_.end();  // the release happened where we could not see it
    }
    if (window_ == nullptr) return;
    // With a button held the cursor stays as it was, even when the pointer crosses a frame edge.
    if (event->buttons() == Qt::NoButton) {
        setCursor(FrameDrag::cursorFor(window_->hitTest(event->position().toPoint())));
    }
    sendMouse(kWmMouseMove, event);
}

void WindowHost::wheelEvent(QWheelEvent* event) {
    if (window_ == nullptr) return;
    // The delta must fit the signed 16-bit high word of wParam. For example, -120 becomes 0xFF88
    // and gives 0xFF880000 plus the key state; the cast to 16 bits keeps the sign from spreading
    // into higher bits. A purely horizontal scroll has a y of 0 and sends nothing.
    const int delta = std::clamp(event->angleDelta().y(), -32768, 32767);
    if (delta == 0) return;
    const QPoint global = event->globalPosition().toPoint();
    const std::uintptr_t wParam =
        (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(delta)) << 16) |
        MouseKeyState(event->buttons(), event->modifiers());
    // Unlike the other mouse messages, the wheel carries screen coordinates.
    window_->dispatchInput(kWmMouseWheel, wParam, PackPoint(global.x(), global.y()),
                           event->modifiers());
}

void WindowHost::leaveEvent(QEvent*) {
    if (window_ != nullptr) window_->dispatchInput(kWmMouseLeave, 0, 0, Qt::NoModifier);
}

void WindowHost::keyPressEvent(QKeyEvent* event) {
    if (window_ == nullptr) return;
    // Alt+F4 is the system's close. A window manager usually takes it before it reaches us; when
    // none does (a bare X server), the window closes itself the same way: a sent close request.
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::AltModifier) {
        close();
        return;
    }
    const std::uintptr_t vk = VirtualKeyFor(event->key(), event->modifiers());
    // lParam: repeat count 1, and bit 30 when the key was already down.
    const std::intptr_t lParam = 1 | (event->isAutoRepeat() ? (1 << 30) : 0);
    // The key goes first and its characters follow. A key without a virtual key code still sends
    // its characters.
    if (vk != 0) window_->dispatchInput(kWmKeyDown, vk, lParam, event->modifiers());
    for (const char16_t unit : CharactersFor(event->key(), event->modifiers(), event->text())) {
        if (window_ == nullptr) return;
        window_->dispatchInput(kWmChar, unit, lParam, event->modifiers());
    }
}

void WindowHost::keyReleaseEvent(QKeyEvent* event) {
    // Qt reports a held key as repeated release and press pairs. Dropping the repeated releases
    // leaves a run of key-downs and one final key-up.
    if (window_ == nullptr || event->isAutoRepeat()) return;
    const std::uintptr_t vk = VirtualKeyFor(event->key(), event->modifiers());
    if (vk != 0) {
        // Repeat count 1, bit 30 for a key that was down and bit 31 for its release.
        window_->dispatchInput(kWmKeyUp, vk, static_cast<std::intptr_t>(0xC0000001),
                               event->modifiers());
    }
}

// Also reached from Alt+F4 through close(). Ignoring the event keeps Qt from hiding the widget
// itself, which leaves the outcome to the handling of kWmClose.
void WindowHost::closeEvent(QCloseEvent* event) {
    // The window closes through its message hook; a close by the system is sent, not posted,
    // so it leaves a modal run's result alone.
    event->ignore();
    if (window_ != nullptr) window_->sendMessage(kWmClose, 0, 0);
}

}  // namespace tarvik::kit
