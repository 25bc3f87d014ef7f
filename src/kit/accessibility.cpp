#include "kit/accessibility.h"

#include <algorithm>
#include <array>

#include "kit/button.h"
#include "kit/container.h"
#include "kit/control.h"
#include "kit/focus_order.h"
#include "kit/layout_window.h"
#include "kit/list_owner.h"
#include "kit/progress.h"
#include "kit/rich_edit.h"

namespace tarvik::kit {
namespace {

// What a control is to a user, before it is asked whether it shows anything.
enum class Kind { None, Button, Label, Text, Progress, List, ListItem, Edit };

// getInterface() is not const, but answering it changes nothing.
Control& Mutable(const Control& control) { return const_cast<Control&>(control); }

Kind KindOf(const Control& control) {
    Control& c = Mutable(control);
    // The most specific facets first: a button, a progress bar and a text block are labels too.
    if (c.getInterface(u"Button") != nullptr) return Kind::Button;
    if (c.getInterface(u"Progress") != nullptr) return Kind::Progress;
    if (c.getInterface(u"RichEdit") != nullptr) return Kind::Edit;
    if (c.getInterface(u"ListItem") != nullptr) return Kind::ListItem;
    if (c.getInterface(u"IListOwner") != nullptr) return Kind::List;
    if (c.getInterface(u"Text") != nullptr) return Kind::Text;
    if (c.getInterface(u"Label") != nullptr) return Kind::Label;
    return Kind::None;
}

// The frame's standard buttons (the layout window's own notification handling knows them) by
// what they do.
std::u16string StandardButtonName(const std::u16string& name) {
    struct Entry {
        const char16_t* control;
        const char16_t* name;
    };
    static constexpr std::array<Entry, 4> kNames = {{
        {u"closebtn", u"Close"},
        {u"minbtn", u"Minimize"},
        {u"maxbtn", u"Maximize"},
        {u"restorebtn", u"Restore"},
    }};
    for (const Entry& entry : kNames) {
        if (name == entry.control) return entry.name;
    }
    return {};
}

// Visible itself and inside visible containers, up to the window's root.
bool IsShowing(const Control& control) {
    for (const Control* c = &control; c != nullptr; c = c->parent()) {
        if (!c->isVisible()) return false;
    }
    return true;
}

void CollectChildren(Control* control, std::vector<Control*>& nodes) {
    if (control == nullptr || !control->isVisible()) return;
    if (IsAccessibleNode(*control)) {
        nodes.push_back(control);
        return;
    }
    if (auto* container = control->interfaceAs<Container>(u"Container")) {
        for (int i = 0; i < container->count(); ++i) CollectChildren(container->itemAt(i), nodes);
    }
}

std::vector<AccessibilityListener*>& Listeners() {
    static std::vector<AccessibilityListener*> listeners;
    return listeners;
}

}  // namespace

bool IsAccessibleNode(const Control& control) {
    switch (KindOf(control)) {
        case Kind::None:
            return false;
        case Kind::Label:
        case Kind::Text:
            // A label without text is decoration (a picture, a spacer).
            return !control.text().empty() || !control.accessibleName().empty();
        default:
            return true;
    }
}

AccessibleRole AccessibleRoleOf(const Control& control) {
    switch (KindOf(control)) {
        case Kind::Button: return AccessibleRole::PushButton;
        case Kind::Progress: return AccessibleRole::ProgressBar;
        case Kind::Edit: return AccessibleRole::EditableText;
        case Kind::List: return AccessibleRole::List;
        case Kind::ListItem: return AccessibleRole::ListItem;
        case Kind::Text: return AccessibleRole::Text;
        case Kind::Label:
        case Kind::None: break;
    }
    return AccessibleRole::Label;
}

std::u16string AccessibleNameOf(const Control& control) {
    if (!control.accessibleName().empty()) return control.accessibleName();
    const Kind kind = KindOf(control);
    // An edit field's text is its value, not its name; a progress bar's text is no name either.
    if (kind == Kind::Edit || kind == Kind::Progress || kind == Kind::List) return {};
    if (!control.text().empty()) return control.text();
    if (kind == Kind::Button) return StandardButtonName(control.name());
    return {};
}

unsigned AccessibleStatesOf(const Control& control) {
    unsigned states = 0;
    const Kind kind = KindOf(control);
    const LayoutWindow* window = control.window();
    if (!IsShowing(control)) states |= kAccessibleInvisible;
    // A window that takes no input (an owner under a modal box, a closed window) takes none for
    // its controls either.
    if (!control.isEnabled() || window == nullptr || !window->isEnabled()) {
        states |= kAccessibleDisabled;
    }
    // Focusable: what the keyboard reaches. Tab reaches the buttons outside the caption band;
    // an edit field takes the focus from the mouse and keeps it for typing.
    if (window != nullptr && (states & (kAccessibleInvisible | kAccessibleDisabled)) == 0) {
        const bool reached = kind == Kind::Edit ||
                             (kind == Kind::Button &&
                              IsTabStop(window->root(), window->captionBand(), &control));
        if (reached) states |= kAccessibleFocusable;
    }
    if (window != nullptr && window->focusedControl() == &control) states |= kAccessibleFocused;
    if (kind == Kind::ListItem) {
        if (const auto* item = Mutable(control).interfaceAs<ListElement>(u"ListItem");
            item != nullptr && item->isSelected()) {
            states |= kAccessibleSelected;
        }
    }
    return states;
}

std::optional<AccessibleValue> AccessibleValueOf(const Control& control) {
    const auto* progress = Mutable(control).interfaceAs<Progress>(u"Progress");
    if (progress == nullptr) return std::nullopt;
    return AccessibleValue{progress->value(), progress->minimum(), progress->maximum()};
}

std::u16string AccessibleActionOf(const Control& control) {
    return KindOf(control) == Kind::Button ? u"Press" : u"";
}

bool DoAccessibleAction(Control& control) {
    if (KindOf(control) != Kind::Button || !IsShowing(control)) return false;
    // A click cannot reach a window that takes no input (under a modal box), nor a closed one.
    const LayoutWindow* window = control.window();
    if (window == nullptr || !window->isEnabled()) return false;
    // What a click ends in (button.h): the button's own activation, which refuses when disabled.
    auto* button = control.interfaceAs<Button>(u"Button");
    return button != nullptr && button->activate();
}

Rect AccessibleBoundsOf(const Control& control) { return control.pos(); }

Control* AccessibleParentOf(const Control& control) {
    for (Control* c = control.parent(); c != nullptr; c = c->parent()) {
        if (IsAccessibleNode(*c)) return c;
    }
    return nullptr;
}

std::vector<Control*> AccessibleChildrenOf(const LayoutWindow& window, const Control* parent) {
    std::vector<Control*> nodes;
    if (parent == nullptr) {
        CollectChildren(window.root(), nodes);
        return nodes;
    }
    if (!parent->isVisible()) return nodes;
    if (auto* container = Mutable(*parent).interfaceAs<Container>(u"Container")) {
        for (int i = 0; i < container->count(); ++i) CollectChildren(container->itemAt(i), nodes);
    }
    return nodes;
}

Control* AccessibleFocusOf(const LayoutWindow& window) {
    Control* focused = window.focusedControl();
    if (focused == nullptr || !IsShowing(*focused)) return nullptr;
    // The focus is told on the node it is in (a focused part of a control is the control).
    for (Control* c = focused; c != nullptr; c = c->parent()) {
        if (IsAccessibleNode(*c)) return c;
    }
    return nullptr;
}

AccessibleRole AccessibleRoleOf(const LayoutWindow& window) {
    if (const auto role = window.accessibleRole()) return *role;
    return window.owner() != 0 ? AccessibleRole::Dialog : AccessibleRole::Window;
}

std::u16string AccessibleNameOf(const LayoutWindow& window) {
    return window.accessibleName().empty() ? window.nativeTitle() : window.accessibleName();
}

std::u16string AccessibleDescriptionOf(const LayoutWindow& window) {
    return window.accessibleDescription();
}

void AddAccessibilityListener(AccessibilityListener* listener) {
    auto& listeners = Listeners();
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) {
        listeners.push_back(listener);
    }
}

void RemoveAccessibilityListener(AccessibilityListener* listener) {
    auto& listeners = Listeners();
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void NotifyAccessibility(LayoutWindow* window, Control* control, AccessibleEvent event) {
    if (window == nullptr) return;
    // A copy: a listener may remove itself.
    const std::vector<AccessibilityListener*> listeners = Listeners();
    for (AccessibilityListener* listener : listeners) {
        const auto& now = Listeners();
        if (std::find(now.begin(), now.end(), listener) == now.end()) continue;
        listener->accessibleEvent(*window, control, event);
    }
}

}  // namespace tarvik::kit
