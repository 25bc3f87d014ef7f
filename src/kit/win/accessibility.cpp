/*
 * Presents a window and its controls to assistive programs through IAccessible, and reports their
 * changes as WinEvents. AnswerGetObject hands out an object for the window, from which a client
 * reaches the control objects that ObjectFor makes and the registry keeps. A WinEvent carries a
 * control's negated number, which resolve turns back into the control. ControlGone ends all this
 * for a control: Forget drops its entries and disconnects the object a client may still hold. The
 * registry and the pending maps have no lock, so everything here must run on one thread.
 */
#include "kit/win/accessibility.h"

#include <oleacc.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "kit/accessibility.h"
#include "kit/control.h"
#include "kit/layout_window.h"
#include "kit/win/window.h"

// One object class serves the window's client object and each control's object. Child ids:
// CHILDID_SELF is the object itself, 1..n its children in order (what a client walking
// accChildCount + accChild asks for), and a negative id a control's own number, the id the
// WinEvents carry, so that AccessibleObjectFromEvent finds the control in its window.
namespace tarvik::kit::win {
namespace {

class Accessible;

// What is known of each control, by raw pointer, so an entry must go before its control's address
// can be used again. numbers and byNumber mirror each other: NumberOf fills both and Forget
// empties both. A control can have a number without an object, when only events have named it, but
// not an object without a number.
struct Registry {
    std::unordered_map<const Control*, Accessible*> objects;  // one reference each
    std::unordered_map<long, Control*> byNumber;
    std::unordered_map<const Control*, long> numbers;
    // Starts at 1 because 0 is CHILDID_SELF, also when negated. Numbers are not handed out again,
    // so an old id cannot come to mean a newer control.
    long next = 1;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Gives a control its number on first use and the same one from then on. The first control gets 1,
// and its events carry -1.
long NumberOf(Control* control) {
    Registry& registry = TheRegistry();
    if (const auto it = registry.numbers.find(control); it != registry.numbers.end()) {
        return it->second;
    }
    const long number = registry.next++;
    registry.numbers[control] = number;
    registry.byNumber[number] = control;
    return number;
}

// The result is borrowed: the reference belongs to the registry, so whoever passes the object to a
// client must call AddRef first. `control` must not be null, as window objects are not kept in the
// registry.
Accessible* ObjectFor(LayoutWindow& window, Control* control);

BSTR Bstr(const std::u16string& text) {
    // Null stands for "no text"; the property getters turn it into S_FALSE.
    if (text.empty()) return nullptr;
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                             static_cast<UINT>(text.size()));
}

long MsaaRole(AccessibleRole role) {
    // There is no default case, so that a compiler can warn when a new role is not handled. The
    // return below serves values outside the enumeration.
    switch (role) {
        case AccessibleRole::Window: return ROLE_SYSTEM_CLIENT;
        case AccessibleRole::Dialog: return ROLE_SYSTEM_DIALOG;
        case AccessibleRole::Alert: return ROLE_SYSTEM_ALERT;
        case AccessibleRole::Label: return ROLE_SYSTEM_STATICTEXT;
        case AccessibleRole::Text: return ROLE_SYSTEM_STATICTEXT;
        case AccessibleRole::PushButton: return ROLE_SYSTEM_PUSHBUTTON;
        case AccessibleRole::ProgressBar: return ROLE_SYSTEM_PROGRESSBAR;
        case AccessibleRole::List: return ROLE_SYSTEM_LIST;
        case AccessibleRole::ListItem: return ROLE_SYSTEM_LISTITEM;
        case AccessibleRole::EditableText: return ROLE_SYSTEM_TEXT;
    }
    return ROLE_SYSTEM_CLIENT;
}

// Presses waiting for the message loop, by the thread timer that carries them.
std::unordered_map<UINT_PTR, long>& PendingPresses() {
    static std::unordered_map<UINT_PTR, long> pending;
    return pending;
}

// Runs one queued press. The control may have gone or its window may have closed since the press
// was asked for; the lookup by number and the window checks then drop it quietly.
void CALLBACK PressDue(HWND, UINT, UINT_PTR timer, DWORD) {
    // Timers from SetTimer repeat until killed. This one must stop before the action runs, since a
    // modal box has a message loop of its own in which it would fire again.
    KillTimer(nullptr, timer);
    auto& pending = PendingPresses();
    const auto it = pending.find(timer);
    if (it == pending.end()) return;
    const long number = it->second;
    // Erased before the action, which may let further presses into the map and so make the
    // iterator invalid.
    pending.erase(it);
    const auto& byNumber = TheRegistry().byNumber;
    const auto control = byNumber.find(number);
    if (control != byNumber.end() && control->second->window() != nullptr &&
        HwndOf(*control->second->window()) != nullptr) {
        DoAccessibleAction(*control->second);
    }
}

// The COM object for one control or for the window. Its state is in two members: a null control_
// means the window while forgotten_ is false, and a disconnected object once it is true. Clients
// may hold it longer than the control lives, so each method that reads the window or a control
// first asks alive() whether there is still something to answer for.
class Accessible final : public IAccessible {
public:
    // `control` nullptr: the window's client object.
    Accessible(WindowHandle window, Control* control) : window_(window), control_(control) {}

    // Clearing control_ alone would turn the object into the window's, so the flag has to go with
    // it.
    void forget() { control_ = nullptr; forgotten_ = true; }

    // ---- IUnknown.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        // The three interfaces form a single line of inheritance, so one pointer serves them all,
        // and a client comparing IUnknown pointers sees the same identity.
        if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) ||
            riid == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is copied first because the member is gone after the delete. It is a plain
        // integer, not an atomic one, and so relies on calls arriving on one thread.
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // ---- IDispatch: the accessible properties are reached through IAccessible only.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // ---- The tree.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        // Climbs one level: from a nested control to its parent control, from a top-level control
        // to the window's client object, and from there to the object the system makes for the
        // window.
        if (parent == nullptr) return E_POINTER;
        *parent = nullptr;
        LayoutWindow* window = alive();
        if (window == nullptr) return CO_E_OBJNOTCONNECTED;
        if (control_ == nullptr) {
            // The window's own object, which the system makes.
            const HWND hwnd = HwndOf(*window);
            if (hwnd == nullptr) return S_FALSE;
            return AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_WINDOW),
                                              __uuidof(IDispatch), reinterpret_cast<void**>(parent));
        }
        Control* node = AccessibleParentOf(*control_);
        *parent = node != nullptr ? ObjectFor(*window, node)
                                  : new Accessible(window_, nullptr);
        // Only the borrowed registry object needs a reference added; the newly made window object
        // already comes with one, which passes to the caller.
        if (node != nullptr) (*parent)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 0;
        if (alive() == nullptr) return CO_E_OBJNOTCONNECTED;
        *count = static_cast<long>(children().size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        LayoutWindow* window = alive();
        if (window == nullptr) return CO_E_OBJNOTCONNECTED;
        Control* node = nullptr;
        if (!resolve(child, node)) return E_INVALIDARG;
        // An object is not its own child. This also stops CHILDID_SELF on the window's object,
        // where node is null, from reaching ObjectFor.
        if (node == control_) return E_INVALIDARG;
        *object = ObjectFor(*window, node);
        (*object)->AddRef();
        return S_OK;
    }

    // ---- Properties. Asked of a child id, the child's object answers.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        // The getters share one pattern: refuse a null out pointer, clear the result so that a
        // failure leaves nothing stale in it, then let forChild find the object that answers.
        // S_FALSE means there is nothing to tell.
        if (name == nullptr) return E_POINTER;
        *name = nullptr;
        return forChild(child, [&](Accessible& self, LayoutWindow& window) {
            *name = Bstr(self.control_ != nullptr ? AccessibleNameOf(*self.control_)
                                                  : AccessibleNameOf(window));
            return *name != nullptr ? S_OK : S_FALSE;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        if (value == nullptr) return E_POINTER;
        *value = nullptr;
        return forChild(child, [&](Accessible& self, LayoutWindow&) {
            // Only controls that report a value have one. It is given as a bare number, such as
            // "42", without a unit.
            if (self.control_ == nullptr) return S_FALSE;
            const auto current = AccessibleValueOf(*self.control_);
            if (!current) return S_FALSE;
            const std::wstring text = std::to_wstring(current->current);
            *value = SysAllocString(text.c_str());
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        if (description == nullptr) return E_POINTER;
        *description = nullptr;
        return forChild(child, [&](Accessible& self, LayoutWindow& window) {
            // Only the window has a description.
            if (self.control_ != nullptr) return S_FALSE;
            *description = Bstr(AccessibleDescriptionOf(window));
            return *description != nullptr ? S_OK : S_FALSE;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (role == nullptr) return E_POINTER;
        // VariantInit and not VariantClear: the caller's variant may hold arbitrary bytes, which
        // clearing would try to free. If forChild fails, it stays VT_EMPTY.
        VariantInit(role);
        return forChild(child, [&](Accessible& self, LayoutWindow& window) {
            role->vt = VT_I4;
            role->lVal = MsaaRole(self.control_ != nullptr ? AccessibleRoleOf(*self.control_)
                                                           : AccessibleRoleOf(window));
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (state == nullptr) return E_POINTER;
        VariantInit(state);
        return forChild(child, [&](Accessible& self, LayoutWindow& window) {
            const HWND hwnd = HwndOf(window);
            // A window keeps its focused control while another window is active, so the focused
            // state is reported only in the foreground window.
            const bool active = hwnd != nullptr && GetForegroundWindow() == hwnd;
            long flags = 0;
            if (self.control_ == nullptr) {
                flags |= STATE_SYSTEM_FOCUSABLE;
                if (!window.isEnabled()) flags |= STATE_SYSTEM_UNAVAILABLE;
                if (hwnd == nullptr || !IsWindowVisible(hwnd)) flags |= STATE_SYSTEM_INVISIBLE;
                // The window counts as focused only when none of its controls is, so the two do
                // not claim the focus together.
                if (active && AccessibleFocusOf(window) == nullptr) flags |= STATE_SYSTEM_FOCUSED;
            } else {
                const unsigned states = AccessibleStatesOf(*self.control_);
                if ((states & kAccessibleFocusable) != 0) flags |= STATE_SYSTEM_FOCUSABLE;
                if ((states & kAccessibleFocused) != 0 && active) flags |= STATE_SYSTEM_FOCUSED;
                if ((states & kAccessibleDisabled) != 0) flags |= STATE_SYSTEM_UNAVAILABLE;
                if ((states & kAccessibleInvisible) != 0 || hwnd == nullptr) {
                    flags |= STATE_SYSTEM_INVISIBLE;
                }
                if (AccessibleRoleOf(*self.control_) == AccessibleRole::ListItem) {
                    // Every list item is selectable; selected is added only to those that are.
                    flags |= STATE_SYSTEM_SELECTABLE;
                    if ((states & kAccessibleSelected) != 0) flags |= STATE_SYSTEM_SELECTED;
                }
                // Texts and the progress bar are shown, not edited.
                const AccessibleRole role = AccessibleRoleOf(*self.control_);
                if (role == AccessibleRole::Label || role == AccessibleRole::Text ||
                    role == AccessibleRole::ProgressBar) {
                    flags |= STATE_SYSTEM_READONLY;
                }
            }
            state->vt = VT_I4;
            // The flags add up: a control that is focusable and focused in the active window gives
            // 0x100000 | 0x4 = 0x100004.
            state->lVal = flags;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override {
        if (help != nullptr) *help = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        if (file != nullptr) *file = nullptr;
        if (topic != nullptr) *topic = 0;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override {
        if (shortcut != nullptr) *shortcut = nullptr;
        return S_FALSE;
    }
    // Answers CHILDID_SELF when this object has the focus, the focused control's object when that
    // lies anywhere below this one, and S_FALSE when the focus is elsewhere or the window is not
    // in the foreground.
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (focus == nullptr) return E_POINTER;
        VariantInit(focus);
        LayoutWindow* window = alive();
        if (window == nullptr) return CO_E_OBJNOTCONNECTED;
        const HWND hwnd = HwndOf(*window);
        if (hwnd == nullptr || GetForegroundWindow() != hwnd) return S_FALSE;
        Control* focused = AccessibleFocusOf(*window);
        if (focused == nullptr) {
            // With no control focused, the focus is the window's own, so only the window's object
            // may claim it.
            if (control_ != nullptr) return S_FALSE;
            focus->vt = VT_I4;
            focus->lVal = CHILDID_SELF;
            return S_OK;
        }
        // focused is not null here, so the window's object, whose control_ is null, cannot match
        // by accident.
        if (focused == control_) {
            focus->vt = VT_I4;
            focus->lVal = CHILDID_SELF;
            return S_OK;
        }
        // Only a focus inside this object is this object's to tell.
        bool inside = control_ == nullptr;
        // Climbs from the focused control until it meets this one or runs out of parents. For the
        // window's object `inside` is true from the start and the loop does not run.
        for (Control* c = AccessibleParentOf(*focused); !inside && c != nullptr;
             c = AccessibleParentOf(*c)) {
            inside = c == control_;
        }
        if (!inside) return S_FALSE;
        focus->vt = VT_DISPATCH;
        focus->pdispVal = ObjectFor(*window, focused);
        // The client releases the object when it clears the variant, so the registry's own
        // reference must not be the one it gets.
        focus->pdispVal->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (selection == nullptr) return E_POINTER;
        VariantInit(selection);
        // A selection is told only through the state of each list item, not from here.
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        if (action == nullptr) return E_POINTER;
        *action = nullptr;
        return forChild(child, [&](Accessible& self, LayoutWindow&) {
            // An empty action text gives S_FALSE here and DISP_E_MEMBERNOTFOUND in
            // accDoDefaultAction, so a control without a named action cannot be pressed either.
            if (self.control_ == nullptr) return S_FALSE;
            *action = Bstr(AccessibleActionOf(*self.control_));
            return *action != nullptr ? S_OK : S_FALSE;
        });
    }

    // ---- Methods.
    HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override { return E_NOTIMPL; }
    // Gives the box in screen coordinates. Bounds are relative to the client area, so only the
    // corner is converted and the size is kept: a control at 10,20 in a client area that starts at
    // 300,200 on the screen is at 310,220.
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override {
        if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) {
            return E_POINTER;
        }
        *left = *top = *width = *height = 0;
        return forChild(child, [&](Accessible& self, LayoutWindow& window) {
            const HWND hwnd = HwndOf(window);
            if (hwnd == nullptr) return S_FALSE;
            Rect box;
            if (self.control_ != nullptr) {
                box = AccessibleBoundsOf(*self.control_);
            } else {
                RECT client;
                GetClientRect(hwnd, &client);
                // A client rectangle starts at 0,0, so its right and bottom are the width and
                // height.
                box = Rect{0, 0, client.right, client.bottom};
            }
            POINT origin{box.x, box.y};
            ClientToScreen(hwnd, &origin);
            *left = origin.x;
            *top = origin.y;
            *width = box.width;
            *height = box.height;
            return S_OK;
        });
    }
    // Moves by one step: to the first or last child of this object, or to the next or previous
    // sibling of the node `start` names. When there is no such node, `to` stays null and the
    // answer is S_FALSE.
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        if (end == nullptr) return E_POINTER;
        VariantInit(end);
        LayoutWindow* window = alive();
        if (window == nullptr) return CO_E_OBJNOTCONNECTED;
        Control* from = nullptr;
        if (!resolve(start, from)) return E_INVALIDARG;
        Control* to = nullptr;
        if (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD) {
            if (from != control_) return E_INVALIDARG;  // asked of a child id: it has none
            const std::vector<Control*> nodes = children();
            if (!nodes.empty()) to = direction == NAVDIR_FIRSTCHILD ? nodes.front() : nodes.back();
        } else if (direction == NAVDIR_NEXT || direction == NAVDIR_PREVIOUS) {
            if (from == nullptr) return S_FALSE;  // the window has no siblings here
            // For a top-level control the parent is null, which lists the window's own children,
            // as children() does for the window's object.
            const std::vector<Control*> siblings =
                AccessibleChildrenOf(*window, AccessibleParentOf(*from));
            for (std::size_t i = 0; i < siblings.size(); ++i) {
                if (siblings[i] != from) continue;
                // There is no wrapping: the last sibling has no next and the first no previous.
                if (direction == NAVDIR_NEXT && i + 1 < siblings.size()) to = siblings[i + 1];
                if (direction == NAVDIR_PREVIOUS && i > 0) to = siblings[i - 1];
            }
        } else {
            return E_NOTIMPL;  // spatial directions
        }
        if (to == nullptr) return S_FALSE;
        end->vt = VT_DISPATCH;
        end->pdispVal = ObjectFor(*window, to);
        end->pdispVal->AddRef();
        return S_OK;
    }
    // Finds the direct child under a screen point and returns its object; a client that wants the
    // innermost control asks that object in turn. Where children overlap, the first in order wins.
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* at) override {
        if (at == nullptr) return E_POINTER;
        VariantInit(at);
        LayoutWindow* window = alive();
        if (window == nullptr) return CO_E_OBJNOTCONNECTED;
        const HWND hwnd = HwndOf(*window);
        if (hwnd == nullptr) return S_FALSE;
        POINT p{x, y};
        ScreenToClient(hwnd, &p);
        const Point local{p.x, p.y};
        for (Control* node : children()) {
            if (!AccessibleBoundsOf(*node).contains(local)) continue;
            at->vt = VT_DISPATCH;
            at->pdispVal = ObjectFor(*window, node);
            at->pdispVal->AddRef();
            return S_OK;
        }
        const Rect own = control_ != nullptr ? AccessibleBoundsOf(*control_) : Rect{};
        // A control claims the point only inside its own bounds, while the window's object takes
        // whatever no child has taken.
        if (control_ == nullptr || own.contains(local)) {
            at->vt = VT_I4;
            at->lVal = CHILDID_SELF;
            return S_OK;
        }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return forChild(child, [&](Accessible& self, LayoutWindow& window) -> HRESULT {
            // The window itself has no action to run.
            if (self.control_ == nullptr || AccessibleActionOf(*self.control_).empty()) {
                return DISP_E_MEMBERNOTFOUND;
            }
            if (HwndOf(window) == nullptr) return S_FALSE;
            // Run from the message loop, as a click is: the press may open a modal box, and
            // the caller (a screen reader in another process) waits for this call to return.
            const UINT_PTR timer = SetTimer(nullptr, 0, 0, PressDue);
            // With a null window the system chooses a fresh timer id, so each waiting press has
            // its own entry; 0 means that no timer could be made.
            if (timer == 0) return E_FAIL;
            // Storing this after SetTimer is early enough, as the callback runs only from this
            // thread's message loop. The number is kept instead of the pointer because the control
            // may be destroyed before then.
            PendingPresses()[timer] = NumberOf(self.control_);
            // Success means the press is queued, not that it has run.
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    ~Accessible() = default;

    // The window, while this object's control (or the window itself) is there to answer. A
    // control answers as long as it exists, also once its window has closed (the last value of
    // a progress bar whose dialog closed at 100), as a hidden window's control does; it is then
    // invisible and has no place on the screen.
    LayoutWindow* alive() const {
        if (forgotten_) return nullptr;
        if (control_ != nullptr) return control_->window();
        // Looked up anew on each call, because the object may outlive its window. Callers report a
        // null result as CO_E_OBJNOTCONNECTED.
        return LayoutWindow::fromHandle(window_);
    }

    // Listed anew on each call, so a positive child id holds only as long as the order of the
    // children does; a control's negative number keeps its meaning.
    std::vector<Control*> children() const {
        LayoutWindow* window = alive();
        return window != nullptr ? AccessibleChildrenOf(*window, control_)
                                 : std::vector<Control*>{};
    }

    // The node a child id names: this object's own (`node` = control_), a child by position,
    // or a control of the window by its number.
    bool resolve(const VARIANT& child, Control*& node) const {
        if (child.vt != VT_I4) return false;
        if (child.lVal == CHILDID_SELF) {
            node = control_;
            return true;
        }
        // Positions count from 1, so id 3 is nodes[2], and an id beyond the last child is refused.
        if (child.lVal > 0) {
            const std::vector<Control*> nodes = children();
            if (static_cast<std::size_t>(child.lVal) > nodes.size()) return false;
            node = nodes[static_cast<std::size_t>(child.lVal - 1)];
            return true;
        }
        const auto& byNumber = TheRegistry().byNumber;
        // The sign is taken off again: id -7 is the control numbered 7. It can be any control of
        // the window, not only a child of this one.
        const auto it = byNumber.find(-child.lVal);
        LayoutWindow* window = alive();
        // The registry serves all windows of the process, so a number belonging to another window
        // has to be turned down here.
        if (it == byNumber.end() || window == nullptr || it->second->window() != window) {
            return false;
        }
        node = it->second;
        return true;
    }

    // Runs `answer` on the object a child id names, this one or another control's, so that each
    // property is written only once. The window passed on is never null. When the id is bad or the
    // object disconnected, `answer` does not run and the results stay as the caller cleared them.
    template <class Answer>
    HRESULT forChild(const VARIANT& child, Answer answer) {
        LayoutWindow* window = alive();
        if (window == nullptr) return CO_E_OBJNOTCONNECTED;
        Control* node = nullptr;
        if (!resolve(child, node)) return E_INVALIDARG;
        if (node == control_) return answer(*this, *window);
        return answer(*ObjectFor(*window, node), *window);
    }

    // The first reference belongs to whoever creates the object: the registry, the client that
    // asked for a parent, or AnswerGetObject.
    ULONG references_ = 1;
    // A handle and not a pointer, so a closed window can be noticed instead of reached.
    WindowHandle window_;
    Control* control_;
    bool forgotten_ = false;
};

// Makes a control's object on first request and returns the same one afterwards, so a client that
// meets a control by different ways sees one identity.
Accessible* ObjectFor(LayoutWindow& window, Control* control) {
    Registry& registry = TheRegistry();
    if (const auto it = registry.objects.find(control); it != registry.objects.end()) {
        return it->second;
    }
    auto* object = new Accessible(window.handle(), control);  // the registry's reference
    registry.objects[control] = object;
    // Numbered at once, so that a control with an object can also be found by its negative id.
    NumberOf(control);
    return object;
}

// Must run before the control's address can be used again; otherwise a new control there would
// inherit the old object and number.
void Forget(Control* control) {
    Registry& registry = TheRegistry();
    if (const auto it = registry.objects.find(control); it != registry.objects.end()) {
        // Disconnected before the release, which may delete the object. If a client still holds
        // it, it lives on and answers CO_E_OBJNOTCONNECTED.
        it->second->forget();
        it->second->Release();
        registry.objects.erase(it);
    }
    if (const auto it = registry.numbers.find(control); it != registry.numbers.end()) {
        // byNumber goes first, since its key is read from the entry that the next line removes.
        registry.byNumber.erase(it->second);
        registry.numbers.erase(it);
    }
}

// The kit's events as WinEvents on the window's client object.
class WinEvents final : public AccessibilityListener {
public:
    void accessibleEvent(LayoutWindow& window, Control* control, AccessibleEvent event) override {
        // Handled before the window handle is checked: a control can go after its window has
        // closed, and its entries must be dropped then too.
        if (event == AccessibleEvent::ControlGone) {
            Forget(control);
            return;
        }
        const HWND hwnd = HwndOf(window);
        if (hwnd == nullptr) return;
        const bool node = control != nullptr && IsAccessibleNode(*control);
        // A control outside the accessible tree gets no number and leaves child at CHILDID_SELF.
        // Cases that pass child on therefore test node first, or the event would seem to be about
        // the window.
        const LONG child = node ? -NumberOf(control) : CHILDID_SELF;
        switch (event) {
            case AccessibleEvent::FocusMoved: {
                // The focus is the desktop's only in the active window.
                if (GetForegroundWindow() != hwnd) return;
                // The window is asked where the focus is now; the control that came with the event
                // is not used.
                Control* focused = AccessibleFocusOf(window);
                NotifyWinEvent(EVENT_OBJECT_FOCUS, hwnd, OBJID_CLIENT,
                               focused != nullptr ? -NumberOf(focused) : CHILDID_SELF);
                return;
            }
            case AccessibleEvent::ValueChanged:
                if (node) NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, hwnd, OBJID_CLIENT, child);
                return;
            case AccessibleEvent::NameChanged:
                // A null control means the window's own name changed. A change in a control
                // outside the tree is dropped.
                if (control == nullptr || node) {
                    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd, OBJID_CLIENT, child);
                }
                return;
            case AccessibleEvent::DescriptionChanged:
                NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF);
                return;
            case AccessibleEvent::StructureChanged:
                // The control's own showing or hiding is told first, then the changed order, which
                // is always reported on the window's client object.
                if (node) {
                    NotifyWinEvent(control->isVisible() ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE,
                                   hwnd, OBJID_CLIENT, child);
                }
                NotifyWinEvent(EVENT_OBJECT_REORDER, hwnd, OBJID_CLIENT, CHILDID_SELF);
                return;
            case AccessibleEvent::StateChanged:
                if (node) NotifyWinEvent(EVENT_OBJECT_STATECHANGE, hwnd, OBJID_CLIENT, child);
                return;
            case AccessibleEvent::WindowShown: {
                // A box that opens is announced: an alert, or the start of a dialog.
                const AccessibleRole role = AccessibleRoleOf(window);
                if (role == AccessibleRole::Alert) {
                    NotifyWinEvent(EVENT_SYSTEM_ALERT, hwnd, OBJID_CLIENT, CHILDID_SELF);
                } else if (role == AccessibleRole::Dialog) {
                    NotifyWinEvent(EVENT_SYSTEM_DIALOGSTART, hwnd, OBJID_CLIENT, CHILDID_SELF);
                }
                return;
            }
            // Already dealt with above; listed so that the switch names this event too.
            case AccessibleEvent::ControlGone: return;
        }
    }
};

// Focus events waiting for the message loop, by the thread timer that carries them: the window
// whose focused control is told.
std::unordered_map<UINT_PTR, WindowHandle>& PendingFocus() {
    static std::unordered_map<UINT_PTR, WindowHandle> pending;
    return pending;
}

// Tells the focus as it is when the timer fires, not as it was at activation. Nothing is sent if
// the window has gone, no control is focused any more or the keyboard focus has moved to another
// window.
void CALLBACK FocusDue(HWND, UINT, UINT_PTR timer, DWORD) {
    // The timer would repeat otherwise, and one activation is to give one event.
    KillTimer(nullptr, timer);
    auto& pending = PendingFocus();
    const auto it = pending.find(timer);
    if (it == pending.end()) return;
    LayoutWindow* window = LayoutWindow::fromHandle(it->second);
    pending.erase(it);
    if (window == nullptr) return;
    const HWND hwnd = HwndOf(*window);
    Control* focused = AccessibleFocusOf(*window);
    if (hwnd == nullptr || focused == nullptr || GetFocus() != hwnd) return;
    NotifyWinEvent(EVENT_OBJECT_FOCUS, hwnd, OBJID_CLIENT, -NumberOf(focused));
}

}  // namespace

// Puts the focus event off to the message loop, where timer messages come after the other waiting
// ones, so it follows what the activation has still to deliver. Without a focused control there is
// nothing to tell, and if no timer can be made the event is left out.
void TellFocusAfterActivation(LayoutWindow& window) {
    if (AccessibleFocusOf(window) == nullptr) return;
    if (const UINT_PTR timer = SetTimer(nullptr, 0, 0, FocusDue)) {
        PendingFocus()[timer] = window.handle();
    }
}

void EnsureWinAccessibility() {
    // The static initialiser runs once, so repeated calls do not add a second listener. The
    // listener is static as well, because its address stays registered after this function
    // returns.
    static const bool installed = [] {
        static WinEvents events;
        AddAccessibilityListener(&events);
        return true;
    }();
    (void)installed;
}

// Answers a request for the window's client object and leaves `result` alone for any other,
// returning false.
bool AnswerGetObject(LayoutWindow& window, HWND, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // Compared as 32-bit values: OBJID_CLIENT is -4, and in a 64-bit lParam it may arrive with its
    // upper half filled with ones or with zeros.
    if (static_cast<LONG>(lParam) != static_cast<LONG>(OBJID_CLIENT)) return false;
    // Marshalling the object needs COM on this thread; an apartment the program made already is
    // kept as it is.
    static const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    (void)com;
    // Each request gets a new window object; only control objects are shared through the registry.
    auto* object = new Accessible(window.handle(), nullptr);
    result = LresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(object));
    // LresultFromObject takes the references it needs, so this one is given up. If it failed, the
    // object is deleted here and `result` carries the error code.
    object->Release();
    return true;
}

}  // namespace tarvik::kit::win
