#include "kit/layout_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <map>

#include "kit/error_box.h"
#include "kit/focus_order.h"
#include "kit/frame_area.h"
#include "kit/image_cache.h"
#include "kit/image_description.h"
#include "kit/input_messages.h"
#include "kit/layout_reader.h"
#include "kit/qt_message_router.h"
#include "kit/qt_painter.h"
#include "kit/qt_services.h"
#include "kit/skin_resources.h"
#include "kit/window_host.h"

namespace tarvik::kit {
namespace {

std::map<WindowHandle, LayoutWindow*>& KitWindows() {
    static std::map<WindowHandle, LayoutWindow*> windows;
    return windows;
}

// The windows in a modal run, innermost last.
std::vector<LayoutWindow*>& ModalRuns() {
    static std::vector<LayoutWindow*> runs;
    return runs;
}

// How many modal runs hold each owner disabled. Two boxes over one owner (a notice that arrives
// while a question is open) must both end before the owner takes input again.
std::map<WindowHandle, int>& OwnerHolds() {
    static std::map<WindowHandle, int> holds;
    return holds;
}

bool IsHeadlessPlatform() {
    const QString platform = QGuiApplication::platformName();
    return platform == u"offscreen" || platform == u"minimal";
}

// Has the pictures of the window's first paint decoded on helper threads while the main thread
// goes on making the window, so that the first paint finds them ready.
void PreparePictures(const Control& root) {
    QStringList pictures;
    root.listPaintedPictures(pictures);
    for (const QString& description : pictures) {
        const QString file = ReadImageDescription(description).file;
        if (!file.isEmpty()) ImageCache::instance().prepare(file);
    }
}

// The skin folder as an absolute path: relative to the program's own folder.
QString SkinFolderPath(const QString& folder) {
    QString relative = folder;
    relative.replace(u'\\', u'/');
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).filePath(relative));
}

}  // namespace

struct LayoutWindow::ModalState {
    QEventLoop loop;
    int result = 0;
    bool holdsOwner = false;
};

LayoutWindow::LayoutWindow()
    : input_(*this),
      timers_([this](std::uintptr_t number) { dispatchQueued(kWmTimer, number, 0); }) {}

LayoutWindow::~LayoutWindow() {
    if (alive_) {
        // Gone with its object: no hooks run any more.
        alive_ = false;
        UnregisterWindow(handle_);
        KitWindows().erase(handle_);
        timers_.clear();
    }
    // The controls go first; while they do, they still find the window they belong to.
    root_.reset();
    if (host_ != nullptr) {
        host_->detach();
        delete host_.data();
    }
}

// ---- Identity answers.

QString LayoutWindow::windowClassName() const { return QStringLiteral("LayoutWindow"); }
QString LayoutWindow::skinFolder() const { return QString(); }
ResourceKind LayoutWindow::resourceKind() const { return ResourceKind::Files; }
int LayoutWindow::archiveResourceId() const { return 0; }

// ---- Hooks and their standard behaviour.

std::intptr_t LayoutWindow::handleMessage(std::uint32_t message, std::uintptr_t wParam,
                                          std::intptr_t lParam) {
    return standardHandling(message, wParam, lParam);
}

void LayoutWindow::notify(Notification& notification) { standardNotify(notification); }

std::unique_ptr<Control> LayoutWindow::createControl(QStringView) { return nullptr; }

bool LayoutWindow::filterMessage(std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t lParam) {
    return standardKeyFilter(message, wParam, lParam);
}

std::intptr_t LayoutWindow::standardHandling(std::uint32_t message, std::uintptr_t wParam,
                                             std::intptr_t lParam) {
    if (!alive_) return 0;
    if (message == kWmClose) {
        destroyWindow();
        return 0;
    }
    if (IsSystemClose(message, wParam)) {
        // A window that a modal run has disabled refuses the system's close: closing it would
        // orphan the dialog that runs over it. The dialog is brought forward instead.
        if (!isEnabled()) {
            ActivateInnermostModalRun();
            return 0;
        }
        return handleMessage(kWmClose, 0, 0);
    }
    if (message == kWmTimer && timers_.deliver(wParam)) return 0;

    // The controls' message filters first (a copy: a filter may remove itself).
    const std::vector<MessageFilter*> filters = filters_;
    for (MessageFilter* filter : filters) {
        if (std::find(filters_.begin(), filters_.end(), filter) == filters_.end()) continue;
        bool handled = false;
        const std::intptr_t result = filter->messageFilter(message, wParam, lParam, handled);
        if (handled) return result;
        if (!alive_) return 0;
    }
    if (message == kWmKeyDown && wParam == kVkTab) {
        const bool forward = !modifiers_.testFlag(Qt::ShiftModifier);
        if (Control* next = NextTabStop(root_.get(), captionBand(), input_.focused(), forward)) {
            focusCues_ = true;
            input_.setFocus(next);
            next->invalidate();
        }
        return 0;
    }
    if (message == kWmLButtonDown && focusCues_) {
        focusCues_ = false;
        if (Control* focused = input_.focused()) focused->invalidate();
    }
    if (IsMouseMessage(message) || IsKeyMessage(message) || message == kWmMouseLeave ||
        message == kWmContextMenu) {
        input_.dispatch(message, wParam, lParam);
    }
    return 0;
}

void LayoutWindow::standardNotify(Notification& notification) {
    if (notification.type != u"click" || notification.sender == nullptr || host_ == nullptr) return;
    const QString& name = notification.sender->name();
    if (name == u"closebtn") {
        close(1);
    } else if (name == u"minbtn") {
        host_->showMinimized();
    } else if (name == u"maxbtn") {
        host_->showMaximized();
    } else if (name == u"restorebtn") {
        host_->showNormal();
    }
}

bool LayoutWindow::standardKeyFilter(std::uint32_t message, std::uintptr_t wParam, std::intptr_t) {
    if (message == kWmKeyDown && wParam == kVkEscape) {
        close(1);
        return true;
    }
    return false;
}

// ---- Creation and life.

WindowHandle LayoutWindow::create(WindowHandle owner, const QString& windowName) {
    if (alive_) return handle_;
    EnsureQtServices();
    auto& skin = SkinResources::instance();
    if (resourceKind() == ResourceKind::ZipResource) skin.loadArchiveFromResource(archiveResourceId());
    skin.setFolder(SkinFolderPath(skinFolder()));

    std::optional<LayoutDocument> document;
    if (const auto xml = skin.read(layoutFile())) {
        document = ReadLayout(*xml, [this](QStringView element) { return createControl(element); });
    }
    if (!document) FailLayout(layoutFile(), windowName);
    return createFromDocument(std::move(*document), owner, windowName);
}

WindowHandle LayoutWindow::createFromDocument(LayoutDocument document, WindowHandle owner,
                                              const QString& windowName) {
    if (alive_) return handle_;
    EnsureQtServices();
    owner_ = owner;
    attributes_ = document.window;
    fonts_ = FontList();
    for (const FontDefinition& font : document.fonts) fonts_.add(font);
    defaults_.clear();
    for (const auto& [kind, list] : document.defaults) defaults_.insert(kind.toLower(), list);
    root_ = std::move(document.root);
    if (root_ != nullptr) PreparePictures(*root_);

    // An owned window is a dialog of its owner: it stays above it and keeps out of task lists.
    LayoutWindow* ownerWindow = fromHandle(owner);
    WindowHost* ownerHost = ownerWindow != nullptr ? ownerWindow->host_.data() : nullptr;
    host_ = new WindowHost(this, ownerHost);
    host_->setObjectName(windowClassName());
    host_->setWindowTitle(windowName);
    host_->setSizes(attributes_.size, attributes_.minimumSize);

    handle_ = RegisterWindow(this);
    KitWindows()[handle_] = this;
    alive_ = true;
    if (root_ != nullptr) root_->attach(this, nullptr);
    needLayout();
    applyPendingLayout();
    onInit();
    return handle_;
}

void LayoutWindow::show() {
    if (host_ == nullptr || !alive_) return;
    host_->showNormal();
    // Platforms without a screen (offscreen, minimal) have no stacking order to change.
    if (!IsHeadlessPlatform()) host_->raise();
    host_->activateWindow();
}

void LayoutWindow::close(int result) {
    if (exists()) PostWindowMessage(handle_, kWmClose, static_cast<std::uintptr_t>(result), 0);
}

bool LayoutWindow::exists() const {
    return alive_ && WindowExists(handle_);
}

QWidget* LayoutWindow::widget() const { return host_.data(); }

bool LayoutWindow::isEnabled() const { return host_ != nullptr && host_->isEnabled(); }

void LayoutWindow::setEnabled(bool enabled) {
    if (host_ != nullptr) host_->setEnabled(enabled);
}

void LayoutWindow::destroyWindow() {
    if (!alive_) return;
    alive_ = false;
    UnregisterWindow(handle_);
    KitWindows().erase(handle_);
    timers_.clear();
    input_.reset();
    if (host_ != nullptr) {
        host_->detach();
        host_->hide();
        // Deferred: the widget may be inside one of its own event handlers right now.
        host_->deleteLater();
    }
    if (modal_ != nullptr) modal_->loop.exit(0);
    onFinalMessage();
}

void LayoutWindow::centre() {
    if (host_ == nullptr) return;
    QScreen* screen = host_->screen();
    const LayoutWindow* ownerWindow = fromHandle(owner_);
    const QWidget* ownerWidget = ownerWindow != nullptr ? ownerWindow->widget() : nullptr;
    if (ownerWidget != nullptr && ownerWidget->isVisible() && !ownerWidget->isMinimized()) {
        screen = ownerWidget->screen();
    }
    if (screen == nullptr) return;
    const QRect work = screen->availableGeometry();
    QRect area = work;
    if (ownerWidget != nullptr && ownerWidget->isVisible() && !ownerWidget->isMinimized()) {
        area = ownerWidget->frameGeometry();
    }
    const QSize size = host_->frameGeometry().size();
    int x = area.center().x() + 1 - size.width() / 2;
    int y = area.center().y() + 1 - size.height() / 2;
    // Kept inside the work area; a window larger than it keeps its top-left corner there.
    if (x + size.width() > work.right() + 1) x = work.right() + 1 - size.width();
    if (x < work.left()) x = work.left();
    if (y + size.height() > work.bottom() + 1) y = work.bottom() + 1 - size.height();
    if (y < work.top()) y = work.top();
    host_->move(x, y);
}

LayoutWindow* LayoutWindow::fromHandle(WindowHandle handle) {
    const auto it = KitWindows().find(handle);
    return it == KitWindows().end() ? nullptr : it->second;
}

LayoutWindow* LayoutWindow::fromWidget(const QWidget* widget) {
    for (const auto& [handle, window] : KitWindows()) {
        if (widget != nullptr && window->widget() == widget) return window;
    }
    return nullptr;
}

// ---- Modal run.

int LayoutWindow::runModal() {
    if (!exists()) return 0;
    ModalState state;
    ModalState* outer = std::exchange(modal_, &state);
    ModalRuns().push_back(this);
    LayoutWindow* ownerWindow = fromHandle(owner_);
    // Modal to its owner for the window system too, so that a window manager keeps the run above
    // the owner and sends the user to it.
    host_->setModalToOwner(ownerWindow != nullptr);
    show();
    if (ownerWindow != nullptr) {
        state.holdsOwner = true;
        ++OwnerHolds()[owner_];
        ownerWindow->setEnabled(false);
    }

    int code = 0;
    bool quit = false;
    if (exists()) {
        // The run may start inside the handling of a posted event; this lets it deliver the
        // posted events already waiting too.
        WakePostedEvents();
        code = state.loop.exec(QEventLoop::AllEvents);
        // The loop leaves while the window still exists only when the application quits.
        quit = alive_;
    }
    modal_ = outer;
    auto& runs = ModalRuns();
    runs.erase(std::find(runs.rbegin(), runs.rend(), this).base() - 1);
    releaseOwner(state);
    // A nested loop that took the quit passes it on, so that the outer loop ends too.
    if (quit) QCoreApplication::exit(code);
    return state.result;
}

void LayoutWindow::takeModalClose(std::uintptr_t result) {
    modal_->result = static_cast<int>(result);
    releaseOwner(*modal_);
}

void LayoutWindow::releaseOwner(ModalState& state) {
    if (!state.holdsOwner) return;
    state.holdsOwner = false;
    auto& holds = OwnerHolds();
    if (--holds[owner_] > 0) {
        // Another run still holds the owner: the user goes on with that one.
        ActivateInnermostModalRun(this);
        return;
    }
    holds.erase(owner_);
    LayoutWindow* ownerWindow = fromHandle(owner_);
    if (ownerWindow == nullptr || ownerWindow->host_ == nullptr) return;
    ownerWindow->setEnabled(true);
    ownerWindow->host_->activateWindow();
    ownerWindow->host_->setFocus(Qt::ActiveWindowFocusReason);
}

void LayoutWindow::ActivateInnermostModalRun(const LayoutWindow* except) {
    const auto& runs = ModalRuns();
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        if (*it != except && (*it)->exists() && (*it)->host_ != nullptr) {
            (*it)->host_->bringForward();
            return;
        }
    }
}

// ---- Messages.

std::intptr_t LayoutWindow::sendMessage(std::uint32_t message, std::uintptr_t wParam,
                                        std::intptr_t lParam) {
    if (!alive_) return 0;
    return handleMessage(message, wParam, lParam);
}

bool LayoutWindow::postMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    return PostWindowMessage(handle_, message, wParam, lParam);
}

void LayoutWindow::receiveMessage(const Message& message) {
    if (!alive_) return;
    if (message.number == kWmClose && modal_ != nullptr) takeModalClose(message.wParam);
    dispatchQueued(message.number, message.wParam, message.lParam);
}

void LayoutWindow::dispatchInput(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                                 Qt::KeyboardModifiers modifiers) {
    modifiers_ = modifiers;
    dispatchQueued(message, wParam, lParam);
}

void LayoutWindow::dispatchQueued(std::uint32_t message, std::uintptr_t wParam,
                                  std::intptr_t lParam) {
    if (!alive_) return;
    if (filterMessage(message, wParam, lParam)) return;
    if (!alive_) return;
    handleMessage(message, wParam, lParam);
}

// ---- The control tree.

Control* LayoutWindow::findControl(QStringView name) const {
    return root_ != nullptr ? root_->findControl(name) : nullptr;
}

Control* LayoutWindow::findControlAt(QPoint point) const {
    return root_ != nullptr ? root_->findControlAt(point) : nullptr;
}

void LayoutWindow::sendNotify(Control* sender, const QString& type, std::uintptr_t wParam,
                              std::intptr_t lParam) {
    Notification notification{type, sender, wParam, lParam};
    notify(notification);
}

QString LayoutWindow::defaultAttributes(QStringView kind) const {
    return defaults_.value(kind.toString().toLower());
}

// ---- Painting and layout.

void LayoutWindow::invalidate(const QRect& rect) {
    if (host_ != nullptr && alive_) host_->update(rect);
}

void LayoutWindow::invalidate() {
    if (host_ != nullptr && alive_) host_->update();
}

void LayoutWindow::needLayout() {
    layoutPending_ = true;
    if (host_ != nullptr && alive_) host_->requestLayout();
}

void LayoutWindow::applyPendingLayout() {
    if (!layoutPending_ || host_ == nullptr || root_ == nullptr) return;
    layoutPending_ = false;
    // The root always covers the whole client area, whatever size it declares.
    root_->setPos(QRect(QPoint(0, 0), host_->size()));
    invalidate();
}

void LayoutWindow::paintWindow(Painter& painter, const QRect& dirty) {
    applyPendingLayout();
    painter.fillRect(ToRect(dirty), 0xFF000000);
    if (root_ != nullptr && root_->isVisible()) root_->paint(painter, dirty);
}

// ---- Input state and hit testing.

QPoint LayoutWindow::mapFromScreen(QPoint screen) const {
    return host_ != nullptr ? host_->mapFromGlobal(screen) : screen;
}

FrameHit LayoutWindow::hitTest(QPoint point) const {
    FrameHit hit;
    if (host_ == nullptr) return hit;
    const bool resizable = !host_->isMaximized() && !host_->isFullScreen();
    const FrameArea area =
        FrameAreaAt(host_->width(), host_->height(), ToEdges(attributes_.sizeBox),
                    ToEdges(attributes_.caption), point.x(), point.y(), resizable);
    if (area.kind == FrameArea::Kind::Border) {
        hit.kind = FrameHit::Kind::Border;
        if (area.edges & kEdgeLeft) hit.edges |= Qt::LeftEdge;
        if (area.edges & kEdgeRight) hit.edges |= Qt::RightEdge;
        if (area.edges & kEdgeTop) hit.edges |= Qt::TopEdge;
        if (area.edges & kEdgeBottom) hit.edges |= Qt::BottomEdge;
    } else if (area.kind == FrameArea::Kind::Caption) {
        const Control* under = findControlAt(point);
        if (under == nullptr || !under->takesCaptionPress()) hit.kind = FrameHit::Kind::Caption;
    }
    return hit;
}

QRect LayoutWindow::captionBand() const {
    if (host_ == nullptr) return QRect();
    const QMargins& caption = attributes_.caption;
    return QRect(QPoint(caption.left(), caption.top()),
                 QPoint(host_->width() - caption.right() - 1, caption.bottom() - 1));
}

// ---- Services the controls use.

bool LayoutWindow::setControlTimer(Control* control, std::uintptr_t id, std::uint32_t periodMs) {
    return alive_ && timers_.set(control, id, periodMs);
}

bool LayoutWindow::killControlTimer(Control* control, std::uintptr_t id) {
    return timers_.kill(control, id);
}

void LayoutWindow::addMessageFilter(MessageFilter* filter) {
    if (std::find(filters_.begin(), filters_.end(), filter) == filters_.end()) {
        filters_.push_back(filter);
    }
}

void LayoutWindow::removeMessageFilter(MessageFilter* filter) { std::erase(filters_, filter); }

void LayoutWindow::forgetControl(Control* control) {
    input_.forgetWithin(control);
    timers_.forget(control);
}

void LayoutWindow::controlHidden(Control* control) { input_.forgetWithin(control); }

}  // namespace tarvik::kit
