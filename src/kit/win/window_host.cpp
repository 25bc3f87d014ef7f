#include "kit/win/window_host.h"

#include <windowsx.h>

#include <cmath>

#include "kit/win/gdiplus_painter.h"
#include "kit/win/dpi.h"

namespace tarvik::kit::win {
namespace {

constexpr wchar_t kClassName[] = L"TarvikLayoutWindow";
// The host's own posted messages: a coalesced layout pass, and the deferred release.
constexpr UINT kLayoutDue = WM_APP + 0x301;
constexpr UINT kReleaseDue = WM_APP + 0x302;
// The program's icon group in its resources (packaging/windows/program.rc.in); a program
// without one (a test) gets the system's default icon.
constexpr int kProgramIcon = 1;

// The program's icon at the size of a system metric (SM_CXICON for the task switcher,
// SM_CXSMICON for the task bar and the caption), picked from the group by the system. Loaded
// once and shared: the system keeps icons loaded with LR_SHARED until the program ends.
HICON ProgramIcon(int widthMetric, int heightMetric) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIcon),
                                         IMAGE_ICON, GetSystemMetrics(widthMetric),
                                         GetSystemMetrics(heightMetric), LR_SHARED));
}

bool RegisterHostClass() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = ProgramIcon(SM_CXICON, SM_CYICON);
    windowClass.hIconSm = ProgramIcon(SM_CXSMICON, SM_CYSMICON);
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
    scale_ = ScaleOf(WindowDpi(window_));
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProc));
    // The window's own icons too, which WM_GETICON answers with: the task bar and the task
    // switcher ask the window before its class.
    SendMessageW(window_, WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(ProgramIcon(SM_CXICON, SM_CYICON)));
    SendMessageW(window_, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(ProgramIcon(SM_CXSMICON, SM_CYSMICON)));
    // Makes the new frame size count now, so that the client area is the whole window, at the
    // monitor's scale.
    SetWindowPos(window_, nullptr, 0, 0, toDevice(options.width), toDevice(options.height),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

int WinWindowHost::toDevice(int layout) const {
    return static_cast<int>(std::lround(layout * scale_));
}

Size WinWindowHost::clientSize() const {
    RECT r{};
    GetClientRect(window_, &r);
    // Rounded up: the layout covers the last device column and row too.
    const auto up = [this](LONG device) { return static_cast<int>(std::ceil(device / scale_ - 1e-9)); };
    return Size{up(r.right - r.left), up(r.bottom - r.top)};
}

Point WinWindowHost::toLayout(int deviceX, int deviceY) const {
    const auto down = [this](int device) { return static_cast<int>(std::floor(device / scale_ + 1e-9)); };
    return Point{down(deviceX), down(deviceY)};
}

LPARAM WinWindowHost::layoutPoint(LPARAM devicePoint) const {
    if (scale_ == 1.0) return devicePoint;
    const Point p = toLayout(GET_X_LPARAM(devicePoint), GET_Y_LPARAM(devicePoint));
    return MAKELPARAM(p.x, p.y);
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

void WinWindowHost::resize(int width, int height, Size limit) {
    int deviceWidth = toDevice(std::max(width, minWidth_));
    int deviceHeight = toDevice(std::max(height, minHeight_));
    if (limit.width > 0) deviceWidth = std::min(deviceWidth, limit.width);
    if (limit.height > 0) deviceHeight = std::min(deviceHeight, limit.height);
    SetWindowPos(window_, nullptr, 0, 0, deviceWidth, deviceHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinWindowHost::invalidate() { InvalidateRect(window_, nullptr, FALSE); }

void WinWindowHost::invalidate(const Rect& rect) {
    // Every device pixel the layout rectangle touches.
    const RECT r{static_cast<LONG>(std::floor(rect.x * scale_)), static_cast<LONG>(std::floor(rect.y * scale_)),
                 static_cast<LONG>(std::ceil(rect.endX() * scale_)),
                 static_cast<LONG>(std::ceil(rect.endY() * scale_))};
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
    GdiplusPainter painter(graphics, scale_);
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
            // The layout pixels that cover the device pixels to paint.
            const RECT& d = ps.rcPaint;
            const Point topLeft = toLayout(d.left, d.top);
            const Size end = Size{static_cast<int>(std::ceil(d.right / scale_ - 1e-9)),
                                  static_cast<int>(std::ceil(d.bottom / scale_ - 1e-9))};
            render(graphics, Rect{topLeft.x, topLeft.y, end.width - topLeft.x, end.height - topLeft.y});
        }
        Gdiplus::Graphics screen(dc);
        screen.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        screen.DrawImage(&buffer, 0, 0, width, height);
    }
    EndPaint(window_, &ps);
}

void WinWindowHost::dpiChanged(UINT dpi, const RECT& suggested) {
    scale_ = ScaleOf(dpi);
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Laid out again for the new scale even when the suggested size is the old one.
    const Size client = clientSize();
    hosted_.resized(client.width, client.height);
    invalidate();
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
            const Point at = toLayout(p.x, p.y);
            return HitCode(hosted_.frameAreaAt(at.x, at.y));
        }
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, toDevice(minWidth_));
            info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, toDevice(minHeight_));
            return 0;
        }
        case WM_DPICHANGED:
            dpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: paintNow(); return 0;
        case WM_SIZE: {
            const Size client = clientSize();
            hosted_.resized(client.width, client.height);
            return 0;
        }
        case WM_CLOSE: hosted_.closeRequested(); return 0;
        case WM_SETFOCUS:
            hosted_.focusTaken();
            break;
        case WM_GETOBJECT: {
            LRESULT result = 0;
            if (hosted_.getObject(wParam, lParam, result)) return result;
            break;
        }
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
            hosted_.input(message, wParam, layoutPoint(lParam));
            return 0;
        case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN: case WM_RBUTTONUP:
            hosted_.input(message, wParam, layoutPoint(lParam));
            return 0;
        case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR:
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
