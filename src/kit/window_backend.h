#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kit/geometry.h"

// The native side of a layout window as the kit's core drives it: a frameless top-level window of
// the back end (a QWidget on Qt, an HWND on Windows) that paints through the core, hands its input
// to the core as the classic input messages and lets the caption band and sizebox edges move and
// resize it. The core never sees the toolkit's own window type.
//
// Main thread only.
namespace tarvik::kit {

class LayoutWindow;

class WindowBackend {
public:
    virtual ~WindowBackend() = default;

    // ---- Before the window is first shown.
    virtual void setTitle(std::u16string_view title) = 0;
    // The layout's size and minimum size (either may be empty: none), in layout pixels, each held
    // within the available area of the screen; the content is laid out for the size the window
    // then has.
    virtual void setSizes(Size size, Size minimum) = 0;
    // Modal to its owner for the window system, or not.
    virtual void setModalToOwner(bool modal) = 0;

    // ---- Showing and activation.
    virtual void showNormal() = 0;
    virtual void showMinimized() = 0;
    virtual void showMaximized() = 0;
    // Raises the window (where the platform lets a program do that) and activates it.
    virtual void activate() = 0;
    // Raises the window and asks for the keyboard focus (a modal run's window, brought forward).
    virtual void bringForward() = 0;
    // Gives the window the keyboard focus back (an owner after its modal run).
    virtual void takeFocus() = 0;
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    // Shown and not minimised: the window can be centred over.
    virtual bool isOnScreen() const = 0;
    // Neither maximised nor full-screen: the sizebox edges resize it.
    virtual bool isResizable() const = 0;

    // ---- Geometry. The client area is in layout pixels; frame, work area and moves are in the
    // window system's screen coordinates.
    // How many device pixels one layout pixel covers: the monitor's DPI over 96 on Windows, the
    // device pixel ratio on Qt. The core lays out in layout pixels whatever it is.
    virtual double scale() const = 0;
    virtual Size clientSize() const = 0;
    // The window with its frame, if the window system draws one.
    virtual Rect frameGeometry() const = 0;
    // The available area of the window's screen; empty when it is on none.
    virtual Rect workArea() const = 0;
    // Moves the frame's top-left corner to `topLeft`.
    virtual void moveTo(Point topLeft) = 0;
    virtual Point mapFromScreen(Point screen) const = 0;

    // ---- Painting and layout, both coalesced by the back end.
    virtual void update(const Rect& rect) = 0;
    virtual void updateAll() = 0;
    // Asks for LayoutWindow::applyPendingLayout() on the event loop.
    virtual void requestLayout() = 0;

    // Hides the window and lets it go (the layout window is destroyed): from here on it calls
    // nothing of its LayoutWindow. The back end frees it when that is safe (it may be inside one
    // of its own event handlers).
    virtual void release() = 0;
};

// Creates the (hidden) native window of `window`, owned by `owner`'s native window, or by none,
// of the window class `className` (LayoutWindow::windowClassName(): a Win32 window class is fixed
// when the window is made); nullptr when the system cannot make one. The window lives until
// release(), or until it is deleted: deleting it (a LayoutWindow does at its own end) destroys
// the native window at once. A native window that goes other than by release() (deleted, or
// destroyed by the toolkit or the window system itself) first tells its LayoutWindow through
// nativeWindowDestroyed() and from then on calls nothing of it.
WindowBackend* CreateWindowBackend(LayoutWindow& window, WindowBackend* owner,
                                   std::u16string_view className);

// Installs the back end's delivery of posted window messages and its window timers, once; later
// calls do nothing. The kit calls it before it builds a window; a program calls it earlier when
// other threads may post to its windows before the first window exists.
void EnsureWindowServices();

// A nested event loop for a modal run: run() dispatches every event of the thread until exit();
// it returns exit()'s code. When the application is told to quit while it runs, run() returns
// and quitRequested() says so.
class NestedLoop {
public:
    virtual ~NestedLoop() = default;
    virtual int run() = 0;
    virtual void exit(int code) = 0;
    virtual bool quitRequested() const = 0;
};
std::unique_ptr<NestedLoop> CreateNestedLoop();
// Tells the application's outermost loop to end with `code` (a quit taken by a nested loop is
// passed on this way).
void QuitApplication(int code);

// The folder the program file is in, where a window's skin folder is looked up.
std::u16string ProgramFolder();

// The drive a path (with "/" as its only separator) starts from, with its separator ("C:/"), on a
// system whose absolute paths may start with one; empty otherwise. SkinFolderPath keeps it as the
// path's root.
std::u16string_view DriveRoot(std::u16string_view path);

}  // namespace tarvik::kit
