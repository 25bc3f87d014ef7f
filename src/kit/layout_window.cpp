#include "kit/layout_window.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/backend.h"
#include "kit/error_box.h"
#include "kit/focus_order.h"
#include "kit/image_description.h"
#include "kit/input_messages.h"
#include "kit/layout_reader.h"
#include "kit/skin_folder.h"
#include "kit/skin_resources.h"
#include "kit/strings.h"
#include "kit/window_backend.h"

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

// Has the pictures of the window's first paint decoded on helper threads while the main thread
// goes on making the window, so that the first paint finds them ready.
void PreparePictures(const Control& root, double scale) {
    std::vector<std::u16string> pictures;
    root.listPaintedPictures(pictures);
    for (const std::u16string& description : pictures) {
        const std::u16string file = ReadImageDescription(description).file;
        if (!file.empty()) PreparePicture(file, scale);
    }
}

}  // namespace

struct LayoutWindow::ModalState {
    std::unique_ptr<NestedLoop> loop = CreateNestedLoop();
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
    // At once, not deferred: nothing of this object may be reached from the native window later.
    delete std::exchange(backend_, nullptr);
}

// ---- Identity answers.

std::u16string LayoutWindow::windowClassName() const { return u"LayoutWindow"; }
std::u16string LayoutWindow::skinFolder() const { return {}; }
ResourceKind LayoutWindow::resourceKind() const { return ResourceKind::Files; }
int LayoutWindow::archiveResourceId() const { return 0; }

// ---- Hooks and their standard behaviour.

std::intptr_t LayoutWindow::handleMessage(std::uint32_t message, std::uintptr_t wParam,
                                          std::intptr_t lParam) {
    return standardHandling(message, wParam, lParam);
}

void LayoutWindow::notify(Notification& notification) { standardNotify(notification); }

std::unique_ptr<Control> LayoutWindow::createControl(std::u16string_view) { return nullptr; }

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
        const bool forward = (modifiers_ & kModShift) == 0;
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
    if (notification.type != u"click" || notification.sender == nullptr || backend_ == nullptr) {
        return;
    }
    const std::u16string& name = notification.sender->name();
    if (name == u"closebtn") {
        close(1);
    } else if (name == u"minbtn") {
        backend_->showMinimized();
    } else if (name == u"maxbtn") {
        backend_->showMaximized();
    } else if (name == u"restorebtn") {
        backend_->showNormal();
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

WindowHandle LayoutWindow::create(WindowHandle owner, const std::u16string& windowName) {
    if (alive_) return handle_;
    EnsureWindowServices();
    auto& skin = SkinResources::instance();
    if (resourceKind() == ResourceKind::ZipResource) skin.loadArchiveFromResource(archiveResourceId());
    skin.setFolder(SkinFolderPath(ProgramFolder(), skinFolder()));

    std::optional<LayoutDocument> document;
    if (const auto xml = skin.read(layoutFile())) {
        const std::string_view text(reinterpret_cast<const char*>(xml->data()), xml->size());
        document = ReadLayout(
            text, [this](std::u16string_view element) { return createControl(element); });
    }
    if (!document) FailLayout(layoutFile(), windowName);
    return createFromDocument(std::move(*document), owner, windowName);
}

WindowHandle LayoutWindow::createFromDocument(LayoutDocument document, WindowHandle owner,
                                              const std::u16string& windowName) {
    if (alive_) return handle_;
    EnsureWindowServices();
    owner_ = owner;
    attributes_ = document.window;
    fonts_ = FontList();
    for (const FontDefinition& font : document.fonts) fonts_.add(font);
    defaults_.clear();
    // A later default for the same kind replaces an earlier one.
    for (const auto& [kind, list] : document.defaults) {
        defaults_.insert_or_assign(ToLowerAscii(kind), list);
    }
    root_ = std::move(document.root);

    // An owned window is a dialog of its owner: it stays above it and keeps out of task lists.
    LayoutWindow* ownerWindow = fromHandle(owner);
    WindowBackend* ownerBackend = ownerWindow != nullptr ? ownerWindow->backend_ : nullptr;
    backend_ = CreateWindowBackend(*this, ownerBackend, windowClassName());
    if (root_ != nullptr) PreparePictures(*root_, backend_ != nullptr ? backend_->scale() : 1.0);
    // Without a native window (the system refused one) the window lives on unseen: every use of
    // the native window asks whether there is one.
    nativeTitle_ = windowName;
    if (backend_ != nullptr) {
        backend_->setTitle(windowName);
        backend_->setSizes(attributes_.size, attributes_.minimumSize);
    }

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
    if (backend_ == nullptr || !alive_) return;
    backend_->showNormal();
    backend_->activate();
    NotifyAccessibility(this, nullptr, AccessibleEvent::WindowShown);
}

void LayoutWindow::setAccessibleName(const std::u16string& name) {
    if (name == accessibleName_) return;
    accessibleName_ = name;
    NotifyAccessibility(this, nullptr, AccessibleEvent::NameChanged);
}

void LayoutWindow::setAccessibleDescription(const std::u16string& description) {
    if (description == accessibleDescription_) return;
    accessibleDescription_ = description;
    NotifyAccessibility(this, nullptr, AccessibleEvent::DescriptionChanged);
}

void LayoutWindow::close(int result) {
    if (exists()) PostWindowMessage(handle_, kWmClose, static_cast<std::uintptr_t>(result), 0);
}

bool LayoutWindow::exists() const {
    return alive_ && WindowExists(handle_);
}

bool LayoutWindow::isEnabled() const { return backend_ != nullptr && backend_->isEnabled(); }

void LayoutWindow::setEnabled(bool enabled) {
    if (backend_ != nullptr) backend_->setEnabled(enabled);
}

void LayoutWindow::destroyWindow() {
    if (!alive_) return;
    alive_ = false;
    UnregisterWindow(handle_);
    KitWindows().erase(handle_);
    timers_.clear();
    input_.reset();
    // The back end frees its window when that is safe: this may run inside one of the native
    // window's own event handlers.
    if (WindowBackend* backend = std::exchange(backend_, nullptr)) backend->release();
    if (modal_ != nullptr) modal_->loop->exit(0);
    onFinalMessage();
}

void LayoutWindow::centre() {
    if (backend_ == nullptr) return;
    // Over an owner that is on the screen, within its screen; else in the window's own screen.
    const LayoutWindow* ownerWindow = fromHandle(owner_);
    const WindowBackend* ownerBackend = ownerWindow != nullptr ? ownerWindow->backend_ : nullptr;
    const bool overOwner = ownerBackend != nullptr && ownerBackend->isOnScreen();
    const Rect work = overOwner ? ownerBackend->workArea() : backend_->workArea();
    if (work.isEmpty()) return;
    const Rect area = overOwner ? ownerBackend->frameGeometry() : work;
    const Size size = backend_->frameGeometry().size();
    // The area's middle pixel: the sums of its first and last columns and rows, halved.
    const int centreX = static_cast<int>((static_cast<long long>(area.x) + area.endX() - 1) / 2);
    const int centreY = static_cast<int>((static_cast<long long>(area.y) + area.endY() - 1) / 2);
    int x = centreX + 1 - size.width / 2;
    int y = centreY + 1 - size.height / 2;
    // Kept inside the work area; a window larger than it keeps its top-left corner there.
    if (x + size.width > work.endX()) x = work.endX() - size.width;
    if (x < work.x) x = work.x;
    if (y + size.height > work.endY()) y = work.endY() - size.height;
    if (y < work.y) y = work.y;
    backend_->moveTo(Point{x, y});
}

LayoutWindow* LayoutWindow::fromHandle(WindowHandle handle) {
    const auto it = KitWindows().find(handle);
    return it == KitWindows().end() ? nullptr : it->second;
}

// ---- Modal run.

int LayoutWindow::runModal() {
    if (!exists() || backend_ == nullptr) return 0;
    ModalState state;
    ModalState* outer = std::exchange(modal_, &state);
    ModalRuns().push_back(this);
    LayoutWindow* ownerWindow = fromHandle(owner_);
    // Modal to its owner for the window system too, so that a window manager keeps the run above
    // the owner and sends the user to it.
    backend_->setModalToOwner(ownerWindow != nullptr);
    show();
    if (ownerWindow != nullptr) {
        state.holdsOwner = true;
        ++OwnerHolds()[owner_];
        ownerWindow->setEnabled(false);
    }

    int code = 0;
    bool quit = false;
    if (exists()) {
        code = state.loop->run();
        // The loop leaves without its exit() (the window's end) only when the application quits.
        quit = state.loop->quitRequested();
    }
    modal_ = outer;
    auto& runs = ModalRuns();
    runs.erase(std::find(runs.rbegin(), runs.rend(), this).base() - 1);
    releaseOwner(state);
    // A nested loop that took the quit passes it on, so that the outer loop ends too.
    if (quit) QuitApplication(code);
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
    if (ownerWindow == nullptr || ownerWindow->backend_ == nullptr) return;
    ownerWindow->setEnabled(true);
    ownerWindow->backend_->takeFocus();
}

void LayoutWindow::ActivateInnermostModalRun(const LayoutWindow* except) {
    const auto& runs = ModalRuns();
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        if (*it != except && (*it)->exists() && (*it)->backend_ != nullptr) {
            (*it)->backend_->bringForward();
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
                                 unsigned modifiers) {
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

Control* LayoutWindow::findControl(std::u16string_view name) const {
    return root_ != nullptr ? root_->findControl(name) : nullptr;
}

Control* LayoutWindow::findControlAt(Point point) const {
    return root_ != nullptr ? root_->findControlAt(point) : nullptr;
}

void LayoutWindow::sendNotify(Control* sender, const std::u16string& type, std::uintptr_t wParam,
                              std::intptr_t lParam) {
    Notification notification{type, sender, wParam, lParam};
    notify(notification);
}

std::u16string LayoutWindow::defaultAttributes(std::u16string_view kind) const {
    const auto it = defaults_.find(ToLowerAscii(kind));
    return it != defaults_.end() ? it->second : std::u16string();
}

// ---- Painting and layout.

void LayoutWindow::invalidate(const Rect& rect) {
    if (backend_ != nullptr && alive_) backend_->update(rect);
}

void LayoutWindow::invalidate() {
    if (backend_ != nullptr && alive_) backend_->updateAll();
}

void LayoutWindow::needLayout() {
    layoutPending_ = true;
    if (backend_ != nullptr && alive_) backend_->requestLayout();
}

void LayoutWindow::applyPendingLayout() {
    if (!layoutPending_ || backend_ == nullptr || root_ == nullptr) return;
    layoutPending_ = false;
    // The root always covers the whole client area, whatever size it declares.
    root_->setPos(Rect::At(Point{0, 0}, backend_->clientSize()));
    invalidate();
}

void LayoutWindow::paintWindow(Painter& painter, const Rect& dirty) {
    applyPendingLayout();
    painter.fillRect(dirty, 0xFF000000);
    if (root_ != nullptr && root_->isVisible()) root_->paint(painter, dirty);
}

// ---- Input state and hit testing.

Point LayoutWindow::mapFromScreen(Point screen) const {
    return backend_ != nullptr ? backend_->mapFromScreen(screen) : screen;
}

FrameArea LayoutWindow::hitTest(Point point) const {
    if (backend_ == nullptr) return FrameArea{};
    const Size client = backend_->clientSize();
    FrameArea area = FrameAreaAt(client.width, client.height, attributes_.sizeBox,
                                 attributes_.caption, point.x, point.y, backend_->isResizable());
    if (area.kind == FrameArea::Kind::Caption) {
        // A control in the caption band that takes presses itself (a button) is not the caption.
        const Control* under = findControlAt(point);
        if (under != nullptr && under->takesCaptionPress()) area.kind = FrameArea::Kind::Client;
    }
    return area;
}

Rect LayoutWindow::captionBand() const {
    if (backend_ == nullptr) return Rect{};
    const Edges& caption = attributes_.caption;
    const int width = backend_->clientSize().width;
    return Rect{caption.left, caption.top, width - caption.right - caption.left,
                caption.bottom - caption.top};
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
