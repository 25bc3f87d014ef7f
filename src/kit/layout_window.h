#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "kit/accessibility.h"
#include "kit/control.h"
#include "kit/control_timers.h"
#include "kit/font_list.h"
#include "kit/frame_area.h"
#include "kit/input_dispatcher.h"
#include "kit/layout_document.h"
#include "kit/message_filter.h"
#include "kit/notification.h"
#include "platform/window_messages.h"

// A window built from a layout: one frameless top-level native window (window_backend.h) hosting
// a tree of windowless controls that the kit lays out and paints.
//
// A window class answers the identity questions (layout file, skin folder, resource kind, ...)
// and may replace the hooks: the initialisation hook, the message hook (sees every message sent
// or posted to the window), the notification hook (control events such as "click"), the control
// factory (element names the kit does not know) and the key filter (input messages before they
// are dispatched). Each hook's default is the kit's standard behaviour, which a replacement can
// still call.
//
// Messages: posted messages (PostWindowMessage to handle()) and the window's input, translated
// by the back end into the classic numbers, pass the key filter and then the message hook; sent messages
// (sendMessage, and the system's own close request) go to the message hook directly.
//
// Life: create() builds the layout and the window; a close request is a posted kWmClose whose
// wParam is the result, and the standard handling of kWmClose destroys the window. The object
// itself belongs to its creator and may outlive its window; the controls live as long as the
// object.
//
// Main thread only; at most one modal run per window at a time.
namespace tarvik::kit {

// Where a window's layout and pictures come from.
enum class ResourceKind : int {
    Files = 1,        // the skin folder, unless the process has loaded the skin archive
    ZipResource = 4,  // the skin archive in the program's resources (loaded once per process)
};

class WindowBackend;

class LayoutWindow : public WindowMessageReceiver {
public:
    LayoutWindow();
    ~LayoutWindow() override;
    LayoutWindow(const LayoutWindow&) = delete;
    LayoutWindow& operator=(const LayoutWindow&) = delete;

    // ---- Identity answers, asked when the window is created.
    virtual std::u16string windowClassName() const;
    virtual std::u16string layoutFile() const = 0;
    // Relative to the program's own folder; "\" and "/" both separate.
    virtual std::u16string skinFolder() const;
    virtual ResourceKind resourceKind() const;
    // The archive's resource id (type "ZIPRES") for ResourceKind::ZipResource.
    virtual int archiveResourceId() const;

    // ---- Hooks.
    // Once, after the layout is built, inside create().
    virtual void onInit() {}
    // Every message; returns its result. The default is standardHandling().
    virtual std::intptr_t handleMessage(std::uint32_t message, std::uintptr_t wParam,
                                        std::intptr_t lParam);
    // Control events. The default is standardNotify().
    virtual void notify(Notification& notification);
    // A control for an element name the kit does not know, or nullptr. The default builds none.
    virtual std::unique_ptr<Control> createControl(std::u16string_view element);
    // Sees each input, timer and posted message before it is dispatched; returns true to
    // consume it. The default is standardKeyFilter().
    virtual bool filterMessage(std::uint32_t message, std::uintptr_t wParam,
                               std::intptr_t lParam);
    // After the window has been destroyed (its final message). The object stays.
    virtual void onFinalMessage() {}

    // ---- The standard behaviours.
    // kWmClose destroys the window; the system's close (kWmSysCommand, kScClose) sends kWmClose,
    // unless the window is disabled; kWmTimer of a control timer reaches the control; input
    // messages pass the controls' message filters; Tab and Shift+Tab move the focus over the
    // buttons (focus_order.h); the rest reach the controls as events.
    std::intptr_t standardHandling(std::uint32_t message, std::uintptr_t wParam,
                                   std::intptr_t lParam);
    // A "click" on "closebtn" closes with 1; "minbtn", "maxbtn" and "restorebtn" minimise,
    // maximise and restore the window.
    void standardNotify(Notification& notification);
    // Escape (key-down) closes the window with 1 and is consumed; Enter and everything else pass.
    bool standardKeyFilter(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

    // ---- Creation and life.
    // Builds the layout named by layoutFile() and creates the (hidden) window, owned by `owner`
    // (0 for none), with `windowName` as its native title; runs onInit(). A layout that cannot be
    // found or read shows the kit's error box and ends the process with exit code 1.
    WindowHandle create(WindowHandle owner, const std::u16string& windowName);
    // Creates the window from a layout already read. Returns the handle (the existing one when
    // the window exists already).
    WindowHandle createFromDocument(LayoutDocument document, WindowHandle owner,
                                    const std::u16string& windowName);
    // Shows the window normally and activates it.
    void show();
    // Shows the window modal to its owner (for the window system too), disables the owner and
    // dispatches every message of the thread until the window is destroyed or the application is
    // told to quit. The result is the wParam of the
    // last posted kWmClose taken for this window (the first one, as the window is gone after it),
    // 0 when none was; taking it re-enables the owner. The owner is enabled and focused again at
    // the end, and a quit is passed on to the outer loop.
    int runModal();
    // Posts kWmClose with `result` to this window, if it exists.
    void close(int result);
    // Centres the window over its owner, or in the work area of its screen when it has none,
    // and keeps it inside that work area.
    void centre();

    WindowHandle handle() const { return handle_; }
    WindowHandle owner() const { return owner_; }
    bool exists() const;
    // The native window, for its back end's own accessors (kit/qt/window.h on Qt); nullptr before
    // create() and once the window is destroyed.
    WindowBackend* nativeWindow() const { return backend_; }
    bool isEnabled() const;
    void setEnabled(bool enabled);

    // Through the message hook at once; returns its result.
    std::intptr_t sendMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    bool postMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

    // The kit window with this handle, or nullptr.
    static LayoutWindow* fromHandle(WindowHandle handle);

    // ---- What assistive technology is told of the window (accessibility.h). The window's own
    // class sets what the kit cannot derive: a box's name is its visible title, not the native
    // window's name; an empty name falls back to the native title.
    const std::u16string& nativeTitle() const { return nativeTitle_; }
    const std::u16string& accessibleName() const { return accessibleName_; }
    void setAccessibleName(const std::u16string& name);
    const std::u16string& accessibleDescription() const { return accessibleDescription_; }
    void setAccessibleDescription(const std::u16string& description);
    // An unset role is Dialog for an owned window, Window otherwise.
    std::optional<AccessibleRole> accessibleRole() const { return accessibleRole_; }
    void setAccessibleRole(AccessibleRole role) { accessibleRole_ = role; }

    // ---- The control tree.
    Control* root() const { return root_.get(); }
    // The first control of that name in document order, or nullptr.
    Control* findControl(std::u16string_view name) const;
    Control* findControlAt(Point point) const;
    // Sends a notification from `sender` to the notification hook, synchronously.
    void sendNotify(Control* sender, const std::u16string& type, std::uintptr_t wParam = 0,
                    std::intptr_t lParam = 0);

    const FontList& fonts() const { return fonts_; }
    const WindowAttributes& attributes() const { return attributes_; }
    // The attribute list the layout's "Default" gives for a kind of control; empty when none.
    std::u16string defaultAttributes(std::u16string_view kind) const;

    // ---- Painting and layout: both are requested and coalesced.
    void invalidate(const Rect& rect);
    void invalidate();
    void needLayout();
    // Runs a requested layout pass now (the root always covers the client area).
    void applyPendingLayout();
    // Paints the window's `dirty` part (the kit calls this from the native paint event).
    void paintWindow(Painter& painter, const Rect& dirty);

    // ---- Input state.
    Control* focusedControl() const { return input_.focused(); }
    // Whether the focused control shows that it has the focus: from the first Tab on, until the
    // next mouse press (a focus taken with the mouse needs no marking).
    bool showsFocusCues() const { return focusCues_; }
    void setFocusedControl(Control* control) { input_.setFocus(control); }
    // The keyboard modifiers (kMod flags) of the input message being dispatched.
    unsigned keyModifiers() const { return modifiers_; }
    Point mapFromScreen(Point screen) const;
    // What a point of the client area is for: a sizebox edge, the caption band or the controls.
    FrameArea hitTest(Point point) const;
    // The band of the client area that moves the window (the layout's caption attribute).
    Rect captionBand() const;
    // The native window was activated while disabled (a click on an owner under a modal run):
    // the run's window is brought forward instead.
    void blockedActivation() { ActivateInnermostModalRun(); }

    // ---- Services the controls use.
    bool setControlTimer(Control* control, std::uintptr_t id, std::uint32_t periodMs);
    bool killControlTimer(Control* control, std::uintptr_t id);
    void addMessageFilter(MessageFilter* filter);
    void removeMessageFilter(MessageFilter* filter);
    void forgetControl(Control* control);
    void controlHidden(Control* control);

    // ---- Entry points of the native window (WindowBackend) and the message router.
    void receiveMessage(const Message& message) override;
    // A translated input message: key filter, then message hook.
    void dispatchInput(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                       unsigned modifiers);
    // The native window went without release() (window_backend.h): it is not used any more.
    void nativeWindowDestroyed() { backend_ = nullptr; }

private:
    struct ModalState;

    void dispatchQueued(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    void destroyWindow();
    void takeModalClose(std::uintptr_t result);
    // Ends this run's hold on the owner (once): the owner takes input again when no other run
    // holds it.
    void releaseOwner(ModalState& state);
    // Raises and activates the innermost window in a modal run, other than `except`.
    static void ActivateInnermostModalRun(const LayoutWindow* except = nullptr);

    WindowHandle handle_ = 0;
    WindowHandle owner_ = 0;
    bool alive_ = false;
    WindowBackend* backend_ = nullptr;
    std::unique_ptr<Control> root_;
    FontList fonts_;
    WindowAttributes attributes_;
    std::unordered_map<std::u16string, std::u16string> defaults_;
    InputDispatcher input_;
    ControlTimers timers_;
    std::vector<MessageFilter*> filters_;
    unsigned modifiers_ = 0;
    bool layoutPending_ = false;
    bool focusCues_ = false;
    ModalState* modal_ = nullptr;
    std::u16string nativeTitle_;
    std::u16string accessibleName_;
    std::u16string accessibleDescription_;
    std::optional<AccessibleRole> accessibleRole_;
};

}  // namespace tarvik::kit
