#pragma once

#include <windows.h>
// GDI+ after windows.h, which it needs.
#include <gdiplus.h>

#include <cstdint>
#include <functional>
#include <string>

#include "kit/frame_area.h"
#include "kit/painter.h"

// The native side of a layout window on Windows: a frameless top-level window (owned by another
// for a dialog) whose caption band and sizebox edges move and resize it through WM_NCHITTEST,
// painted through the GDI+ painter on a back buffer, with its input handed on in the classic
// message numbers, which on Windows are the system's own.
//
// Scaling: the hosted window lives in layout pixels; the host scales them to its monitor's DPI
// (one layout pixel is DPI / 96 device pixels): sizes, the hit areas of the frame, painting (text
// at the device's size, pictures from the doubled set above 100 %) and the points of mouse input.
// When the window moves to a monitor of another DPI (WM_DPICHANGED) it takes the rectangle the
// system suggests and lays out again. Screen coordinates (move, the wheel's point) stay the
// system's.
//
// Main thread only.
namespace tarvik::kit::win {

// What the host asks of the window it carries.
class HostedWindow {
public:
    virtual ~HostedWindow() = default;
    // What a client point is for (frame_area.h; a control that takes caption presses makes a
    // caption point a client point).
    virtual FrameArea frameAreaAt(int x, int y) = 0;
    virtual void paint(Painter& painter, const Rect& dirty) = 0;
    // Mouse, wheel, key and character messages, in client coordinates where they carry a point.
    virtual void input(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    virtual void resized(int width, int height) = 0;
    // The system asks the window to close (Alt+F4, the task bar's close): the window decides.
    virtual void closeRequested() = 0;
    // A layout pass asked for with WinWindowHost::requestLayout() is due.
    virtual void layoutDue() {}
    // WinWindowHost::releaseLater() has come round: the host is no longer inside any of its own
    // handlers, and the hosted window may delete it (and itself) now.
    virtual void releaseDue() {}
    // The system destroyed the window (not the host: its owner was destroyed first). Nothing of
    // the host may be used afterwards but its deletion.
    virtual void nativeDestroyed() {}
    // WM_GETOBJECT: true with `result` set when the window answers for that object itself.
    virtual bool getObject(WPARAM, LPARAM, LRESULT&) { return false; }
    // The window took the keyboard focus (WM_SETFOCUS).
    virtual void focusTaken() {}
};

struct HostOptions {
    HWND owner = nullptr;  // the owner of a dialog; none for the main window
    std::wstring title;
    // In layout pixels.
    int width = 0;
    int height = 0;
    int minWidth = 0;
    int minHeight = 0;
};

// The system's hit code for a frame area: HTCAPTION, HTLEFT ... HTBOTTOMRIGHT, or HTCLIENT.
LRESULT HitCode(const FrameArea& area);

class WinWindowHost {
public:
    WinWindowHost(HostedWindow& window, const HostOptions& options);
    ~WinWindowHost();
    WinWindowHost(const WinWindowHost&) = delete;
    WinWindowHost& operator=(const WinWindowHost&) = delete;

    // False when the system window could not be made.
    bool ok() const { return window_ != nullptr; }
    HWND handle() const { return window_; }

    // Device pixels per layout pixel at the window's DPI.
    double scale() const { return scale_; }
    // The client area in layout pixels (enough of them to cover every device pixel).
    Size clientSize() const;
    // A client point in device pixels as a point in layout pixels.
    Point toLayout(int deviceX, int deviceY) const;

    void show();
    // The frame's top-left corner, in screen coordinates.
    void move(int x, int y);
    // In layout pixels, no smaller than the minimum size and, when `limit` is not empty, no
    // larger than `limit` (device pixels: the monitor's work area).
    void resize(int width, int height, Size limit = Size{});
    void invalidate();
    void invalidate(const Rect& rect);
    void setEnabled(bool enabled);
    void setTitle(const std::wstring& title);
    // In layout pixels.
    void setMinimumSize(int width, int height);
    // Asks for HostedWindow::layoutDue() from the message loop; requests before it comes
    // coalesce.
    void requestLayout();
    // Hides the window and asks for HostedWindow::releaseDue() from the message loop.
    void releaseLater();

    // While blocked, the window answers the system's end-of-session query (WM_QUERYENDSESSION)
    // with "not now", and the system's shutdown screen shows `reason` beside the program
    // (ShutdownBlockReasonCreate). Returns false when the system did not take the reason; the
    // query is refused all the same. allowSessionEnd() lifts the block.
    bool blockSessionEnd(const std::wstring& reason);
    void allowSessionEnd();

    // Paints `dirty` (layout pixels) of the client area into `graphics`, a device surface at the
    // window's scale, as a paint of the window does.
    void render(Gdiplus::Graphics& graphics, const Rect& dirty);

    // Shows the window and dispatches every message of the thread, with the owner disabled,
    // until `ended` is true after a dispatched message or the thread is told to quit (the quit is
    // passed on to the outer loop). The owner is enabled and activated again before it returns.
    void runModal(const std::function<bool()>& ended);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void paintNow();
    // The new DPI of the monitor the window moved to, and the rectangle the system suggests.
    void dpiChanged(UINT dpi, const RECT& suggested);
    int toDevice(int layout) const;
    // A mouse message's client point in layout pixels.
    LPARAM layoutPoint(LPARAM devicePoint) const;

    HostedWindow& hosted_;
    HWND window_ = nullptr;
    bool layoutRequested_ = false;
    bool trackingLeave_ = false;
    bool blocksSessionEnd_ = false;
    double scale_ = 1.0;
    int minWidth_ = 0;  // layout pixels
    int minHeight_ = 0;
};

}  // namespace tarvik::kit::win
