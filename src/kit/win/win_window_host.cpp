#include "kit/win/win_window_host.h"

#include <windowsx.h>

#include "kit/win/gdiplus_painter.h"

namespace tarvik::kit::win {
namespace {

constexpr wchar_t kClassName[] = L"TarvikLayoutWindow";
// The host's own posted messages: a coalesced layout pass, and the deferred release.
constexpr UINT kLayoutDue = WM_APP + 0x301;
constexpr UINT kReleaseDue = WM_APP + 0x302;

bool RegisterHostClass() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

LRESULT HitCode(const FrameArea& area) {
    switch (area.kind) {
        case FrameArea::Kind::Caption: return HTCAPTION;
        case FrameArea::Kind::Client: return HTCLIENT;
        case FrameArea::Kind::Border: break;
    }
    const bool left = area.edges & kEdgeLeft, right = area.edges & kEdgeRight;
    if (area.edges & kEdgeTop) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (area.edges & kEdgeBottom) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    return left ? HTLEFT : right ? HTRIGHT : HTCLIENT;
}

WinWindowHost::WinWindowHost(HostedWindow& window, const HostOptions& options)
    : hosted_(window), minWidth_(options.minWidth), minHeight_(options.minHeight) {
    if (!RegisterHostClass()) return;
    // A popup with a sizing frame: the frame takes no room (WM_NCCALCSIZE), yet the system
    // moves and resizes the window for the hit codes. A dialog is owned by its owner, which
    // keeps it above the owner and out of the task bar.
    DWORD style = WS_POPUP | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    const DWORD exStyle = options.owner == nullptr ? WS_EX_APPWINDOW : 0;
    if (options.owner != nullptr) style &= ~WS_MINIMIZEBOX;
    window_ = CreateWindowExW(exStyle, kClassName, options.title.c_str(), style, CW_USEDEFAULT,
                              CW_USEDEFAULT, options.width, options.height, options.owner, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (window_ == nullptr) return;
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProc));
    // Makes the new frame size count now, so that the client area is the whole window.
    SetWindowPos(window_, nullptr, 0, 0, options.width, options.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

WinWindowHost::~WinWindowHost() {
    if (window_ == nullptr) return;
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

void WinWindowHost::show() {
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
}

void WinWindowHost::move(int x, int y) {
    SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinWindowHost::resize(int width, int height) {
    SetWindowPos(window_, nullptr, 0, 0, std::max(width, minWidth_), std::max(height, minHeight_),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinWindowHost::invalidate() { InvalidateRect(window_, nullptr, FALSE); }

void WinWindowHost::invalidate(const Rect& rect) {
    const RECT r{rect.x, rect.y, rect.endX(), rect.endY()};
    InvalidateRect(window_, &r, FALSE);
}

void WinWindowHost::setTitle(const std::wstring& title) { SetWindowTextW(window_, title.c_str()); }

void WinWindowHost::setMinimumSize(int width, int height) {
    minWidth_ = width;
    minHeight_ = height;
}

void WinWindowHost::requestLayout() {
    if (layoutRequested_) return;
    layoutRequested_ = PostMessageW(window_, kLayoutDue, 0, 0) != 0;
}

void WinWindowHost::releaseLater() {
    ShowWindow(window_, SW_HIDE);
    PostMessageW(window_, kReleaseDue, 0, 0);
}

void WinWindowHost::setEnabled(bool enabled) { EnableWindow(window_, enabled ? TRUE : FALSE); }

void WinWindowHost::render(Gdiplus::Graphics& graphics, const Rect& dirty) {
    GdiplusPainter painter(graphics);
    painter.setClip(dirty);
    hosted_.paint(painter, dirty);
}

void WinWindowHost::paintNow() {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(window_, &ps);
    RECT client;
    GetClientRect(window_, &client);
    const int width = client.right, height = client.bottom;
    if (width > 0 && height > 0) {
        // The whole frame on a back buffer first, so that nothing half painted shows.
        Gdiplus::Bitmap buffer(width, height, PixelFormat32bppPARGB);
        {
            Gdiplus::Graphics graphics(&buffer);
            const RECT& d = ps.rcPaint;
            render(graphics, Rect{d.left, d.top, d.right - d.left, d.bottom - d.top});
        }
        Gdiplus::Graphics screen(dc);
        screen.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        screen.DrawImage(&buffer, 0, 0, width, height);
    }
    EndPaint(window_, &ps);
}

void WinWindowHost::runModal(const std::function<bool()>& ended) {
    const HWND owner = GetWindow(window_, GW_OWNER);
    const bool disableOwner = owner != nullptr && IsWindowEnabled(owner);
    if (disableOwner) EnableWindow(owner, FALSE);
    show();
    MSG msg;
    while (!ended()) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got == -1) break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // Before this window goes, so that the activation goes back to the owner and not to some
    // other program's window.
    if (disableOwner) {
        EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
    }
}

bool WinWindowHost::blockSessionEnd(const std::wstring& reason) {
    blocksSessionEnd_ = true;
    return window_ != nullptr && ShutdownBlockReasonCreate(window_, reason.c_str()) != FALSE;
}

void WinWindowHost::allowSessionEnd() {
    if (!blocksSessionEnd_) return;
    blocksSessionEnd_ = false;
    if (window_ != nullptr) ShutdownBlockReasonDestroy(window_);
}

LRESULT WinWindowHost::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCALCSIZE:
            // No frame: the client area is the whole window.
            if (wParam) return 0;
            break;
        case WM_NCHITTEST: {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(window_, &p);
            return HitCode(hosted_.frameAreaAt(p.x, p.y));
        }
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, minWidth_);
            info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, minHeight_);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: paintNow(); return 0;
        case WM_SIZE: hosted_.resized(LOWORD(lParam), HIWORD(lParam)); return 0;
        case WM_CLOSE: hosted_.closeRequested(); return 0;
        case WM_QUERYENDSESSION:
            if (blocksSessionEnd_) return FALSE;
            break;
        case WM_MOUSEWHEEL:
            // The wheel's point is on the screen, as the kit takes it (it maps it itself).
            hosted_.input(message, wParam, lParam);
            return 0;
        case WM_NCDESTROY:
            // The last message of a window the system destroys: the host forgets it first, so
            // that its own end does not destroy it twice.
            SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            window_ = nullptr;
            hosted_.nativeDestroyed();
            return 0;
        case kLayoutDue:
            layoutRequested_ = false;
            hosted_.layoutDue();
            return 0;
        case WM_MOUSELEAVE:
            trackingLeave_ = false;
            hosted_.input(message, 0, 0);
            return 0;
        case WM_MOUSEMOVE:
            // The pointer's leaving is reported once per entry.
            if (!trackingLeave_) {
                TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window_, 0};
                trackingLeave_ = TrackMouseEvent(&track) != 0;
            }
            hosted_.input(message, wParam, lParam);
            return 0;
        case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR:
            hosted_.input(message, wParam, lParam);
            return 0;
        default: break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT CALLBACK WinWindowHost::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* host = reinterpret_cast<WinWindowHost*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (host == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    if (message == kReleaseDue) {
        // The hosted window may delete the host here: nothing of it is touched afterwards.
        host->hosted_.releaseDue();
        return 0;
    }
    return host->handle(message, wParam, lParam);
}

}  // namespace tarvik::kit::win
