#include "kit/qt/window_host.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QtGui/qguiapplication_platform.h>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>
#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include "kit/input_messages.h"
#include "kit/qt/input_translation.h"
#include "kit/layout_window.h"
#include "kit/qt/painter.h"
#include "platform/resources.h"

namespace tarvik::kit {

namespace {

// The program's icon from its resources, read once; null when the program carries none.
const QIcon& ProgramIcon() {
    static const QIcon icon = [] {
        QPixmap pixmap;
        if (const auto png = FindEmbeddedResource("ICON", 1)) {
            pixmap.loadFromData(png->data(), static_cast<uint>(png->size()), "PNG");
        }
        return pixmap.isNull() ? QIcon() : QIcon(pixmap);
    }();
    return icon;
}

// Platforms without a screen (offscreen, minimal) have no stacking order to change.
bool IsHeadlessPlatform() {
    const QString platform = QGuiApplication::platformName();
    return platform == u"offscreen" || platform == u"minimal";
}

// Adds states to an X11 window's _NET_WM_STATE before it is mapped. Qt merges what it finds there
// with its own states when it maps the window.
void AddNetWmStates([[maybe_unused]] const QWidget& widget,
                    [[maybe_unused]] std::initializer_list<const char*> names) {
#if QT_CONFIG(xcb)
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || QGuiApplication::platformName() != u"xcb") return;
    xcb_connection_t* connection = x11->connection();
    const auto intern = [connection](const char* name) {
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        xcb_atom_t atom = XCB_ATOM_NONE;
        if (reply != nullptr) atom = reply->atom;
        std::free(reply);
        return atom;
    };
    std::vector<xcb_atom_t> atoms;
    for (const char* name : names) {
        if (const xcb_atom_t atom = intern(name); atom != XCB_ATOM_NONE) atoms.push_back(atom);
    }
    const xcb_atom_t state = intern("_NET_WM_STATE");
    if (state == XCB_ATOM_NONE || atoms.empty()) return;
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(widget.winId()),
                        state, XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(atoms.size()),
                        atoms.data());
    xcb_flush(connection);
#endif
}

}  // namespace

WindowHost::WindowHost(LayoutWindow* window, WindowHost* ownerHost, std::u16string_view className)
    : QWidget(nullptr, (ownerHost != nullptr ? Qt::Dialog : Qt::Window) | Qt::FramelessWindowHint),
      window_(window) {
    setObjectName(ToQString(className));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The controls paint every pixel themselves; Qt need not clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (!ProgramIcon().isNull()) setWindowIcon(ProgramIcon());
    if (ownerHost != nullptr) {
        // Native windows now, so that the relation reaches the window system before the first
        // show.
        winId();
        ownerHost->winId();
        windowHandle()->setTransientParent(ownerHost->windowHandle());
        AddNetWmStates(*this, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
    }
}

WindowHost::~WindowHost() {
    // Deleted while still carrying its window: by the LayoutWindow's end, or by Qt.
    if (LayoutWindow* window = std::exchange(window_, nullptr)) window->nativeWindowDestroyed();
}

void WindowHost::setTitle(std::u16string_view title) { setWindowTitle(ToQString(title)); }

void WindowHost::setSizes(Size layoutSize, Size layoutMinimum) {
    QSize size = ToQSize(layoutSize);
    QSize minimum = ToQSize(layoutMinimum);
    if (const QScreen* screen = this->screen()) {
        const QSize available = screen->availableGeometry().size();
        size = size.boundedTo(available);
        minimum = minimum.boundedTo(available);
    }
    if (!size.isEmpty()) resize(size);
    if (!minimum.isEmpty()) setMinimumSize(minimum);
}

void WindowHost::setModalToOwner(bool modal) {
    if (isVisible()) return;  // the window system takes modality at the first show
    setWindowModality(modal ? Qt::WindowModal : Qt::NonModal);
}

void WindowHost::activate() {
    if (!IsHeadlessPlatform()) raise();
    activateWindow();
}

void WindowHost::bringForward() {
    if (isMinimized()) showNormal();
    if (QGuiApplication::platformName() != u"offscreen") raise();
    activateWindow();
}

void WindowHost::takeFocus() {
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

Rect WindowHost::workArea() const {
    const QScreen* screen = this->screen();
    return screen != nullptr ? ToRect(screen->availableGeometry()) : Rect{};
}

void WindowHost::release() {
    window_ = nullptr;
    hide();
    deleteLater();
}

void WindowHost::requestLayout() {
    if (layoutRequested_) return;
    layoutRequested_ = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

bool WindowHost::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        layoutRequested_ = false;
        if (window_ != nullptr) window_->applyPendingLayout();
        return true;
    }
    return QWidget::event(event);
}

void WindowHost::paintEvent(QPaintEvent* event) {
    QPainter qpainter(this);
    if (window_ == nullptr) return;
    QtPainter painter(qpainter);
    window_->paintWindow(painter, ToRect(event->rect()));
}

void WindowHost::resizeEvent(QResizeEvent*) {
    if (window_ == nullptr) return;
    window_->needLayout();
    window_->applyPendingLayout();
}

void WindowHost::sendMouse(std::uint32_t message, const QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    window_->dispatchInput(message, MouseKeyState(event->buttons(), event->modifiers()),
                           PackPoint(p.x(), p.y()), ModifierFlags(event->modifiers()));
}

void WindowHost::mousePressEvent(QMouseEvent* event) {
    if (window_ == nullptr) return;
    if (event->button() == Qt::LeftButton &&
        drag_.begin(this, window_->hitTest(ToPoint(event->position().toPoint())),
                    event->globalPosition().toPoint())) {
        return;  // a press on the frame belongs to the window, not to the controls
    }
    switch (event->button()) {
        case Qt::LeftButton:
            sendMouse(kWmLButtonDown, event);
            break;
        case Qt::RightButton:
            sendMouse(kWmRButtonDown, event);
            break;
        case Qt::MiddleButton:
            sendMouse(kWmMButtonDown, event);
            break;
        default: break;
    }
}

void WindowHost::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && drag_.end()) return;
    if (window_ == nullptr) return;
    switch (event->button()) {
        case Qt::LeftButton:
            sendMouse(kWmLButtonUp, event);
            break;
        case Qt::RightButton:
            sendMouse(kWmRButtonUp, event);
            if (window_ != nullptr) sendMouse(kWmContextMenu, event);
            break;
        case Qt::MiddleButton:
            sendMouse(kWmMButtonUp, event);
            break;
        default: break;
    }
}

void WindowHost::mouseDoubleClickEvent(QMouseEvent* event) {
    if (window_ == nullptr) return;
    if (event->button() == Qt::LeftButton &&
        window_->hitTest(ToPoint(event->position().toPoint())).kind != FrameArea::Kind::Client) {
        return;
    }
    switch (event->button()) {
        case Qt::LeftButton:
            sendMouse(kWmLButtonDblClk, event);
            break;
        case Qt::RightButton:
            sendMouse(kWmRButtonDblClk, event);
            break;
        case Qt::MiddleButton:
            sendMouse(kWmMButtonDblClk, event);
            break;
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
    if (event->buttons() == Qt::NoButton) {
        setCursor(FrameDrag::cursorFor(window_->hitTest(ToPoint(event->position().toPoint()))));
    }
    sendMouse(kWmMouseMove, event);
}

void WindowHost::wheelEvent(QWheelEvent* event) {
    if (window_ == nullptr) return;
    const int delta = std::clamp(event->angleDelta().y(), -32768, 32767);
    if (delta == 0) return;
    const QPoint global = event->globalPosition().toPoint();
    const std::uintptr_t wParam =
        (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(delta)) << 16) |
        MouseKeyState(event->buttons(), event->modifiers());
    window_->dispatchInput(kWmMouseWheel, wParam, PackPoint(global.x(), global.y()),
                           ModifierFlags(event->modifiers()));
}

void WindowHost::leaveEvent(QEvent*) {
    if (window_ != nullptr) window_->dispatchInput(kWmMouseLeave, 0, 0, 0);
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
    const unsigned modifiers = ModifierFlags(event->modifiers());
    if (vk != 0) window_->dispatchInput(kWmKeyDown, vk, lParam, modifiers);
    for (const char16_t unit : CharactersFor(event->key(), event->modifiers(), event->text())) {
        if (window_ == nullptr) return;
        window_->dispatchInput(kWmChar, unit, lParam, modifiers);
    }
}

void WindowHost::keyReleaseEvent(QKeyEvent* event) {
    if (window_ == nullptr || event->isAutoRepeat()) return;
    const std::uintptr_t vk = VirtualKeyFor(event->key(), event->modifiers());
    if (vk != 0) {
        window_->dispatchInput(kWmKeyUp, vk, static_cast<std::intptr_t>(0xC0000001),
                               ModifierFlags(event->modifiers()));
    }
}

void WindowHost::closeEvent(QCloseEvent* event) {
    // The window closes through its message hook; a close by the system is sent, not posted,
    // so it leaves a modal run's result alone.
    event->ignore();
    if (window_ != nullptr) window_->sendMessage(kWmSysCommand, kScClose, 0);
}

void WindowHost::changeEvent(QEvent* event) {
    // Without a window manager a click on a window gives it the keyboard focus, disabled or not;
    // a disabled owner hands it on to the modal run over it, so that its keys (Escape) still
    // reach it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !isEnabled() &&
        window_ != nullptr) {
        window_->blockedActivation();
    }
    QWidget::changeEvent(event);
}

}  // namespace tarvik::kit
