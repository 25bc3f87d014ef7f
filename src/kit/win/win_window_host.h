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
};

struct HostOptions {
    HWND owner = nullptr;  // the owner of a dialog; none for the main window
    std::wstring title;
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

    void show();
    void move(int x, int y);
    void resize(int width, int height);
    void invalidate();
    void invalidate(const Rect& rect);
    void setEnabled(bool enabled);
    void setTitle(const std::wstring& title);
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

    // Paints `dirty` of the client area into `graphics`, as a paint of the window does.
    void render(Gdiplus::Graphics& graphics, const Rect& dirty);

    // Shows the window and dispatches every message of the thread, with the owner disabled,
    // until `ended` is true after a dispatched message or the thread is told to quit (the quit is
    // passed on to the outer loop). The owner is enabled and activated again before it returns.
    void runModal(const std::function<bool()>& ended);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void paintNow();

    HostedWindow& hosted_;
    HWND window_ = nullptr;
    bool layoutRequested_ = false;
    bool trackingLeave_ = false;
    bool blocksSessionEnd_ = false;
    int minWidth_ = 0;
    int minHeight_ = 0;
};

}  // namespace tarvik::kit::win
