#include <windows.h>

#include <algorithm>
#include <string>

#include "kit/input_messages.h"
#include "kit/layout_window.h"
#include "kit/win/gdiplus_painter.h"
#include "kit/win/accessibility.h"
#include "kit/win/window.h"
#include "kit/win/window_host.h"
#include "kit/window_backend.h"
#include "platform/timers.h"
#include "platform/win/window_services.h"
#include "platform/window_messages.h"

// A layout window's native side on Windows: the frameless host window (window_host.h)
// carrying one LayoutWindow. The system's input messages are the kit's own numbers already; the
// window adds the keyboard modifiers of the moment.
namespace tarvik::kit {
namespace {

unsigned ModifiersNow() {
    unsigned modifiers = 0;
    if (GetKeyState(VK_SHIFT) < 0) modifiers |= kModShift;
    if (GetKeyState(VK_CONTROL) < 0) modifiers |= kModControl;
    if (GetKeyState(VK_MENU) < 0) modifiers |= kModAlt;
    return modifiers;
}

Rect RectOf(const RECT& r) { return Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}; }

class WinWindowBackend final : public WindowBackend, private win::HostedWindow {
public:
    WinWindowBackend(LayoutWindow& window, HWND owner)
        : window_(&window), host_(*this, win::HostOptions{owner, L"", 0, 0, 0, 0}) {}
    // Deleted by its LayoutWindow: the native window goes at once, without a word to it.
    ~WinWindowBackend() override = default;

    bool ok() const { return host_.ok(); }
    HWND handle() const { return host_.handle(); }
    win::WinWindowHost& host() { return host_; }

    // ---- WindowBackend.
    void setTitle(std::u16string_view title) override {
        host_.setTitle(std::wstring(title.begin(), title.end()));
    }
    void setSizes(Size size, Size minimum) override {
        // Held within the monitor's work area (in layout pixels at the window's scale), so that
        // caption and close button stay reachable; the content is laid out for what it gets.
        const Rect work = workArea();
        const double scale = host_.scale();
        auto held = [&](Size s) {
            if (work.isEmpty()) return s;
            const auto fit = [scale](int device) { return static_cast<int>(device / scale); };
            return Size{std::min(s.width, fit(work.width)), std::min(s.height, fit(work.height))};
        };
        const Size min = held(minimum);
        host_.setMinimumSize(min.width, min.height);
        if (!size.isEmpty()) {
            const Size s = held(size);
            host_.resize(s.width, s.height, work.size());
        }
    }
    // An owned window is kept above its owner by the system, and the modal run disables the
    // owner: nothing more is needed for a modal window on Windows.
    void setModalToOwner(bool) override {}

    void showNormal() override { ShowWindow(handle(), SW_SHOWNORMAL); }
    void showMinimized() override { ShowWindow(handle(), SW_MINIMIZE); }
    void showMaximized() override { ShowWindow(handle(), SW_MAXIMIZE); }
    void activate() override {
        SetForegroundWindow(handle());
        SetActiveWindow(handle());
    }
    void bringForward() override {
        SetWindowPos(handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(handle());
        SetFocus(handle());
    }
    void takeFocus() override {
        SetActiveWindow(handle());
        SetFocus(handle());
    }
    bool isEnabled() const override { return IsWindowEnabled(handle()) != FALSE; }
    void setEnabled(bool enabled) override { host_.setEnabled(enabled); }
    bool isOnScreen() const override { return IsWindowVisible(handle()) && !IsIconic(handle()); }
    bool isResizable() const override { return !IsZoomed(handle()); }

    double scale() const override { return host_.scale(); }
    Size clientSize() const override { return host_.clientSize(); }
    Rect frameGeometry() const override {
        RECT r;
        GetWindowRect(handle(), &r);
        return RectOf(r);
    }
    Rect workArea() const override {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        const HMONITOR monitor = MonitorFromWindow(handle(), MONITOR_DEFAULTTONEAREST);
        if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) return Rect{};
        return RectOf(info.rcWork);
    }
    void moveTo(Point topLeft) override { host_.move(topLeft.x, topLeft.y); }
    Point mapFromScreen(Point screen) const override {
        POINT p{screen.x, screen.y};
        ScreenToClient(handle(), &p);
        return host_.toLayout(p.x, p.y);
    }

    void update(const Rect& rect) override { host_.invalidate(rect); }
    void updateAll() override { host_.invalidate(); }
    void requestLayout() override { host_.requestLayout(); }

    void release() override {
        window_ = nullptr;
        host_.releaseLater();
    }

private:
    // ---- HostedWindow.
    FrameArea frameAreaAt(int x, int y) override {
        return window_ != nullptr ? window_->hitTest(Point{x, y}) : FrameArea{};
    }
    void paint(Painter& painter, const Rect& dirty) override {
        if (window_ != nullptr) window_->paintWindow(painter, dirty);
    }
    void input(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
        if (window_ != nullptr) window_->dispatchInput(message, wParam, lParam, ModifiersNow());
    }
    void resized(int, int) override {
        if (window_ == nullptr) return;
        window_->needLayout();
        window_->applyPendingLayout();
    }
    void closeRequested() override {
        if (window_ != nullptr) window_->sendMessage(kWmSysCommand, kScClose, 0);
    }
    void layoutDue() override {
        if (window_ != nullptr) window_->applyPendingLayout();
    }
    bool getObject(WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        return window_ != nullptr && win::AnswerGetObject(*window_, handle(), wParam, lParam, result);
    }
    void focusTaken() override {
        if (window_ != nullptr) win::TellFocusAfterActivation(*window_);
    }
    void releaseDue() override { delete this; }
    void nativeDestroyed() override {
        // Destroyed by the system (its owner went first): the layout window lets go of it, and
        // nobody else holds it.
        if (window_ != nullptr) window_->nativeWindowDestroyed();
        delete this;
    }

    LayoutWindow* window_;
    win::WinWindowHost host_;
};

}  // namespace

// Every layout window is of the one window class of the host (window_host.cpp): what tells the
// windows apart for the user and for tools is their title.
WindowBackend* CreateWindowBackend(LayoutWindow& window, WindowBackend* owner, std::u16string_view) {
    win::EnsureWinAccessibility();
    const HWND ownerHandle =
        owner != nullptr ? static_cast<WinWindowBackend*>(owner)->handle() : nullptr;
    auto* backend = new WinWindowBackend(window, ownerHandle);
    if (!backend->ok()) {
        delete backend;
        return nullptr;
    }
    return backend;
}

HWND win::HwndOf(const LayoutWindow& window) {
    // Every native window of this back end is a WinWindowBackend.
    const auto* backend = static_cast<const WinWindowBackend*>(window.nativeWindow());
    return backend != nullptr ? backend->handle() : nullptr;
}

bool win::BlockSessionEnd(const LayoutWindow& window, const std::wstring& reason) {
    auto* backend = static_cast<WinWindowBackend*>(window.nativeWindow());
    return backend != nullptr && backend->host().blockSessionEnd(reason);
}

void win::AllowSessionEnd(const LayoutWindow& window) {
    auto* backend = static_cast<WinWindowBackend*>(window.nativeWindow());
    if (backend != nullptr) backend->host().allowSessionEnd();
}

void EnsureWindowServices() {
    // Kept for the whole process: posted messages and timers ride on the thread's message queue,
    // so that every loop that dispatches it (the modal runs, the system's message boxes and save
    // dialog) delivers them too; GDI+ serves the painting and the pictures.
    static const bool installed = [] {
        static win::GdiplusSession gdiplus;
        static WinWindowMessageRouter router;
        static WinTimerService timers;
        InstallWindowMessageRouter(&router);
        InstallTimerService(&timers);
        return true;
    }();
    (void)installed;
}

}  // namespace tarvik::kit
