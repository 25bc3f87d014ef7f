#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kit/geometry.h"

// What assistive technology (a screen reader, a magnifier, a test that reads the screen the same
// way) learns of a layout window and its controls, free of any toolkit. A back end publishes this
// model through the platform's accessibility interfaces (Qt's QAccessibleInterface, MSAA's
// IAccessible) and forwards the events below.
//
// The tree: the window is the root; below it come the controls that mean something to a user
// (buttons, labels and text blocks with text, progress bars, lists and their items, edit fields),
// in the layout's document order. The layouts and plain boxes that only place those controls do
// not appear: their children take their place. Hidden controls (and everything inside them) are
// left out of the tree, so that a user never meets a button that cannot be seen or pressed.
//
// Names: a control's accessible name when one was set, else its text; the frame's standard
// buttons ("closebtn", "minbtn", "maxbtn", "restorebtn") are named by what they do. A window's
// name is its accessible name when one was set, else its native title.
//
// Main thread only.
namespace tarvik::kit {

class Control;
class LayoutWindow;

enum class AccessibleRole {
    Window,        // a top-level window without an owner
    Dialog,        // an owned window
    Alert,         // a message box: a dialog that tells or asks something
    Label,         // one line of text
    Text,          // a wrapped block of text
    PushButton,
    ProgressBar,
    List,
    ListItem,
    EditableText,
};

// State flags (AccessibleStatesOf).
inline constexpr unsigned kAccessibleFocusable = 1u << 0;
inline constexpr unsigned kAccessibleFocused = 1u << 1;
inline constexpr unsigned kAccessibleDisabled = 1u << 2;
inline constexpr unsigned kAccessibleInvisible = 1u << 3;
inline constexpr unsigned kAccessibleSelected = 1u << 4;

// A progress control's value and range, as the control holds them.
struct AccessibleValue {
    int current = 0;
    int minimum = 0;
    int maximum = 0;
};

enum class AccessibleEvent {
    FocusMoved,          // the control now has the window's keyboard focus (nullptr: none has)
    ValueChanged,        // a progress control's value
    NameChanged,         // the control's (or with nullptr the window's) name
    DescriptionChanged,  // the window's description
    StructureChanged,    // a control was shown or hidden: the children of its parent changed
    StateChanged,        // enabled or disabled
    WindowShown,         // the window was shown (control is nullptr)
    ControlGone,         // the control is being destroyed; drop everything kept for it
};

// ---- The controls.

// Whether the control is a node of the tree when it is visible.
bool IsAccessibleNode(const Control& control);
AccessibleRole AccessibleRoleOf(const Control& control);
std::u16string AccessibleNameOf(const Control& control);
unsigned AccessibleStatesOf(const Control& control);
// The value of a progress control; nothing for other controls.
std::optional<AccessibleValue> AccessibleValueOf(const Control& control);
// The name of the control's one action ("Press" for a button), empty when it has none.
std::u16string AccessibleActionOf(const Control& control);
// Runs the control's action: exactly what a click on it does. False when it has no action or
// refuses it (disabled, hidden).
bool DoAccessibleAction(Control& control);
// The control's box in the window's client coordinates.
Rect AccessibleBoundsOf(const Control& control);
// The nearest node above the control; nullptr when that is the window.
Control* AccessibleParentOf(const Control& control);
// The nodes directly below `parent`, or below the window for nullptr, in document order.
std::vector<Control*> AccessibleChildrenOf(const LayoutWindow& window, const Control* parent);
// The node that has the window's keyboard focus; nullptr when the window itself has it.
Control* AccessibleFocusOf(const LayoutWindow& window);

// ---- The window.

AccessibleRole AccessibleRoleOf(const LayoutWindow& window);
std::u16string AccessibleNameOf(const LayoutWindow& window);
std::u16string AccessibleDescriptionOf(const LayoutWindow& window);

// ---- Events. A back end (or a test) listens; the kit's core raises them.

class AccessibilityListener {
public:
    virtual ~AccessibilityListener() = default;
    // `control` is nullptr for an event of the window itself.
    virtual void accessibleEvent(LayoutWindow& window, Control* control,
                                 AccessibleEvent event) = 0;
};

void AddAccessibilityListener(AccessibilityListener* listener);
void RemoveAccessibilityListener(AccessibilityListener* listener);
// Tells every listener; does nothing for a control outside any window.
void NotifyAccessibility(LayoutWindow* window, Control* control, AccessibleEvent event);

}  // namespace tarvik::kit
