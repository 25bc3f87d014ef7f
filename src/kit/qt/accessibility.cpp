/*
 * Shows the kit's windows and controls to Qt's accessibility system as one tree. A factory gives a
 * WindowHost its WindowAccessible, and below it ControlAccessible objects are made on demand by a
 * single Bridge, which remembers them by control. Questions from Qt pass through these objects to
 * the kit's Accessible functions and are answered from the present state. Events go the other way:
 * the Bridge listens to the kit and turns what it hears into Qt updates. The interfaces hold plain
 * control pointers, so ControlGone has to reach the Bridge before a control's memory is reused.
 */
#include "kit/qt/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <unordered_map>
#include <vector>

#include "kit/accessibility.h"
#include "kit/control.h"
#include "kit/layout_window.h"
#include "kit/qt/types.h"
#include "kit/qt/window.h"
#include "kit/qt/window_host.h"

namespace tarvik::kit {
namespace {

// The switch has no default, which lets a compiler warn when a role is added to the enum without a
// case here. Client is the answer for a value outside the cases.
QAccessible::Role QtRole(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Window: return QAccessible::Window;
        case AccessibleRole::Dialog: return QAccessible::Dialog;
        case AccessibleRole::Alert: return QAccessible::AlertMessage;
        case AccessibleRole::Label: return QAccessible::StaticText;
        case AccessibleRole::Text: return QAccessible::StaticText;
        case AccessibleRole::PushButton: return QAccessible::PushButton;
        case AccessibleRole::ProgressBar: return QAccessible::ProgressBar;
        case AccessibleRole::List: return QAccessible::List;
        case AccessibleRole::ListItem: return QAccessible::ListItem;
        case AccessibleRole::EditableText: return QAccessible::EditableText;
    }
    return QAccessible::Client;
}

// The window's native widget, while it has one.
QWidget* HostOf(const LayoutWindow* window) {
    return window != nullptr ? WidgetOf(*window) : nullptr;
}

// Whether the kit's focus inside `window` is the keyboard focus of the desktop too.
bool HasKeyboardFocus(const LayoutWindow& window) {
    const QWidget* host = HostOf(&window);
    // The kit's focus stays set while the window is inactive, so that focus alone does not mean
    // that typing arrives here.
    return host != nullptr && host->isActiveWindow();
}

// Declared ahead because the interface classes need the Bridge to reach their neighbours, while
// the Bridge in turn creates those classes and is defined after them.
QAccessibleInterface* InterfaceFor(Control* control);

QAccessibleInterface* WindowInterface(const LayoutWindow* window) {
    QWidget* host = HostOf(window);
    // Qt asks its installed factories here, so a WindowHost comes back as the WindowAccessible
    // made by Factory below.
    return host != nullptr ? QAccessible::queryAccessibleInterface(host) : nullptr;
}

// The node or window interface at screen point `global` among `nodes`, the deepest first.
QAccessibleInterface* NodeAt(const LayoutWindow& window, const std::vector<Control*>& nodes,
                             QPoint global) {
    const QWidget* host = HostOf(&window);
    if (host == nullptr) return nullptr;
    // Qt asks in screen coordinates while the bounds are compared in the host's own, so the point
    // is converted once before the search.
    const Point local = ToPoint(host->mapFromGlobal(global));
    for (Control* node : nodes) {
        // The first match wins, so where nodes overlap the order of the list decides. Only the
        // nodes passed in are tested, not their children.
        if (AccessibleBoundsOf(*node).contains(local)) return InterfaceFor(node);
    }
    return nullptr;
}

// One control of a layout window. Qt owns it once registered; the registry below forgets the
// control when it goes, and from then on the interface is invalid.
class ControlAccessible final : public QAccessibleInterface,
                                public QAccessibleActionInterface,
                                public QAccessibleValueInterface {
public:
    explicit ControlAccessible(Control* control) : control_(control) {}

    // The Bridge calls this just before it deletes the interface. From then on isValid() is false,
    // and the methods that test it answer with empty results instead of touching the control.
    void forget() { control_ = nullptr; }
    Control* control() const { return control_; }

    // Valid as long as the control exists: a control whose window has closed still answers what
    // it holds (the last value of a progress bar whose dialog closed at 100), as a hidden widget
    // does; it is then invisible and has no place on the screen.
    bool isValid() const override { return control_ != nullptr; }
    // A control has no QObject behind it, so Qt can know it only by its registered id, and events
    // about it are built from the interface.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        QWidget* host = this->host();
        return host != nullptr ? host->windowHandle() : nullptr;
    }

    QAccessibleInterface* parent() const override {
        if (!isValid() || control_->window() == nullptr) return nullptr;
        // A null parent node means the control stands directly below the window. This has to agree
        // with the lists that children() and WindowAccessible::nodes() return, or walking up and
        // down the tree would give different shapes.
        if (Control* node = AccessibleParentOf(*control_)) return InterfaceFor(node);
        return WindowInterface(control_->window());
    }
    int childCount() const override { return static_cast<int>(children().size()); }
    QAccessibleInterface* child(int index) const override {
        // The list is built afresh for each call, so an index is good only while the tree stays as
        // it is. The range check catches an index left over from a longer list.
        const std::vector<Control*> nodes = children();
        if (index < 0 || index >= static_cast<int>(nodes.size())) return nullptr;
        return InterfaceFor(nodes[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // The cast also yields null for a null child or another kind of interface, such as a
        // window's, and both are answered with -1.
        const auto* node = dynamic_cast<const ControlAccessible*>(child);
        if (node == nullptr) return -1;
        const std::vector<Control*> nodes = children();
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i] == node->control()) return static_cast<int>(i);
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // A host exists only when the control and its window do, so this one test covers both
        // dereferences in the next line.
        if (host() == nullptr) return nullptr;
        return NodeAt(*control_->window(), children(), QPoint(x, y));
    }

    QString text(QAccessible::Text kind) const override {
        if (!isValid()) return {};
        switch (kind) {
            case QAccessible::Name: return ToQString(AccessibleNameOf(*control_));
            case QAccessible::Value:
                // Only a control for which the kit reports a value has this text; it is the same
                // number that currentValue() gives.
                if (const auto value = AccessibleValueOf(*control_)) {
                    return QString::number(value->current);
                }
                return {};
            default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        const QWidget* host = this->host();
        if (host == nullptr) return {};
        const QRect box = ToQRect(AccessibleBoundsOf(*control_));
        // Only the corner is moved to screen coordinates; the size is passed on as the kit gives
        // it.
        return QRect(host->mapToGlobal(box.topLeft()), box.size());
    }
    QAccessible::Role role() const override {
        return isValid() ? QtRole(AccessibleRoleOf(*control_)) : QAccessible::NoRole;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const unsigned flags = AccessibleStatesOf(*control_);
        state.focusable = (flags & kAccessibleFocusable) != 0;
        // Uses the same active-window test as the focus events in the Bridge, so that a control
        // does not call itself focused while its window is in the background.
        state.focused = (flags & kAccessibleFocused) != 0 && control_->window() != nullptr &&
                        HasKeyboardFocus(*control_->window());
        state.disabled = (flags & kAccessibleDisabled) != 0;
        // A control whose window has closed is still valid, so the missing host is what makes it
        // count as invisible.
        state.invisible = (flags & kAccessibleInvisible) != 0 || host() == nullptr;
        // Selection is reported for list items alone; other roles leave both flags false even if
        // the kit's selected flag is set.
        if (AccessibleRoleOf(*control_) == AccessibleRole::ListItem) {
            state.selectable = true;
            state.selected = (flags & kAccessibleSelected) != 0;
        }
        return state;
    }

    // Tells Qt which extra interfaces this control offers, asked anew each time: action only when
    // the kit names one, value only when it has one. The casts matter because each base class sits
    // at its own address inside the object, and a plain `this` turned into void* would point at
    // the wrong one.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (!isValid()) return nullptr;
        if (type == QAccessible::ActionInterface && !AccessibleActionOf(*control_).empty()) {
            return static_cast<QAccessibleActionInterface*>(this);
        }
        if (type == QAccessible::ValueInterface && AccessibleValueOf(*control_)) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return nullptr;
    }

    // ---- Action: the button's press.
    QStringList actionNames() const override {
        if (!isValid() || AccessibleActionOf(*control_).empty()) return {};
        return {pressAction()};
    }
    void doAction(const QString& action) override {
        if (action != pressAction() || host() == nullptr) return;
        // Run from the event loop, as a click is: the press may open a modal box, and the
        // caller (a screen reader across the bus) waits for this call to return.
        const QAccessible::Id id = QAccessible::uniqueId(this);
        // The lambda carries the id and not `this`, since the control may go before the timer
        // fires; the lookup then finds nothing, where a stored pointer would dangle. With the host
        // as context, Qt drops the call if the widget is destroyed first.
        QTimer::singleShot(0, host(), [id] {
            auto* node = dynamic_cast<ControlAccessible*>(QAccessible::accessibleInterface(id));
            // The host is tested again because the window may have closed between the request and
            // this turn of the event loop.
            if (node != nullptr && node->host() != nullptr) DoAccessibleAction(*node->control());
        });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // ---- Value: a progress control's, read only.
    QVariant currentValue() const override {
        const auto value = isValid() ? AccessibleValueOf(*control_) : std::nullopt;
        // An invalid QVariant stands for "no value", which keeps it apart from a real 0. The two
        // limits below follow the same rule.
        return value ? QVariant(value->current) : QVariant();
    }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override {
        const auto value = isValid() ? AccessibleValueOf(*control_) : std::nullopt;
        return value ? QVariant(value->maximum) : QVariant();
    }
    QVariant minimumValue() const override {
        const auto value = isValid() ? AccessibleValueOf(*control_) : std::nullopt;
        return value ? QVariant(value->minimum) : QVariant();
    }
    QVariant minimumStepSize() const override { return QVariant(1); }

    // The native window the control is shown in; nullptr once it has closed.
    QWidget* host() const { return control_ != nullptr ? HostOf(control_->window()) : nullptr; }

private:
    std::vector<Control*> children() const {
        // Without a window there is no tree to look in. A control that outlives its window's
        // closing but has lost its window pointer therefore reports no children.
        if (!isValid() || control_->window() == nullptr) return {};
        return AccessibleChildrenOf(*control_->window(), control_);
    }

    // Not owned. It is set once at construction and cleared by forget().
    Control* control_;
};

// A layout window's native widget: the window of the tree, its children the kit's controls.
class WindowAccessible final : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Window) {}

    // Looked up from the widget on each call and never stored, so no pointer can outlast the
    // layout window. The result may be null, and the methods below then fall back to the base
    // class or to an empty answer.
    LayoutWindow* layoutWindow() const { return WindowOfWidget(widget()); }

    QAccessible::Role role() const override {
        const LayoutWindow* window = layoutWindow();
        return window != nullptr ? QtRole(AccessibleRoleOf(*window)) : QAccessible::Window;
    }
    QString text(QAccessible::Text kind) const override {
        const LayoutWindow* window = layoutWindow();
        if (window == nullptr) return QAccessibleWidget::text(kind);
        switch (kind) {
            case QAccessible::Name: return ToQString(AccessibleNameOf(*window));
            case QAccessible::Description: return ToQString(AccessibleDescriptionOf(*window));
            default: return QAccessibleWidget::text(kind);
        }
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // Where a control has the focus, the window itself has not (as with a dialog's widgets).
        if (const LayoutWindow* window = layoutWindow();
            window != nullptr && AccessibleFocusOf(*window) != nullptr) {
            // Otherwise both the window and the control inside it would claim the focus.
            state.focused = false;
        }
        if (role() == QAccessible::AlertMessage || role() == QAccessible::Dialog) {
            // Set only for the alert and dialog roles. Either Qt's modal flag or a modality other
            // than NonModal is enough.
            state.modal = widget()->isModal() || widget()->windowModality() != Qt::NonModal;
        }
        return state;
    }

    // This and the next three methods replace the base class's answers, which are about child
    // QWidgets. They all draw on nodes(), so that counts, indexes and hits refer to the same list.
    int childCount() const override { return static_cast<int>(nodes().size()); }
    QAccessibleInterface* child(int index) const override {
        const std::vector<Control*> list = nodes();
        if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
        return InterfaceFor(list[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* node = dynamic_cast<const ControlAccessible*>(child);
        if (node == nullptr) return -1;
        const std::vector<Control*> list = nodes();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i] == node->control()) return static_cast<int>(i);
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const LayoutWindow* window = layoutWindow();
        return window != nullptr ? NodeAt(*window, nodes(), QPoint(x, y)) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const LayoutWindow* window = layoutWindow();
        // This is the kit's own focus, returned even while the window is inactive; the control's
        // state() adds the test for the active window.
        Control* focused = window != nullptr ? AccessibleFocusOf(*window) : nullptr;
        return focused != nullptr ? InterfaceFor(focused) : nullptr;
    }

private:
    std::vector<Control*> nodes() const {
        const LayoutWindow* window = layoutWindow();
        // A null parent asks for the nodes directly below the window, where
        // ControlAccessible::children() passes its own control.
        return window != nullptr ? AccessibleChildrenOf(*window, nullptr) : std::vector<Control*>{};
    }
};

// The kit's events as Qt's, and the one interface each control has.
class Bridge final : public AccessibilityListener, public QObject {
public:
    // Returns the control's existing interface, or makes and registers one. If Qt no longer knows
    // the stored id, a new interface takes over the entry. The entry has to be removed when a
    // control goes, or a later control at the same address would be given the old interface.
    QAccessibleInterface* interfaceFor(Control* control) {
        if (control == nullptr) return nullptr;
        if (const auto it = ids_.find(control); it != ids_.end()) {
            if (QAccessibleInterface* known = QAccessible::accessibleInterface(it->second)) {
                return known;
            }
        }
        auto* created = new ControlAccessible(control);
        // Registering passes ownership to Qt; the Bridge keeps just the id and asks Qt for the
        // pointer each time.
        ids_[control] = QAccessible::registerAccessibleInterface(created);
        return created;
    }

    void accessibleEvent(LayoutWindow& window, Control* control, AccessibleEvent event) override {
        // Handled before the host is looked up, because a control can go after its window has lost
        // its widget and must be forgotten then too. The control serves here only as a key and is
        // not dereferenced.
        if (event == AccessibleEvent::ControlGone) {
            forget(control);
            return;
        }
        QWidget* host = HostOf(&window);
        // Told whether or not a bridge is active now: Qt hands the events to whatever listens
        // (a platform bridge, or an update handler).
        if (host == nullptr) return;
        // The event filter goes in with the first event that comes from a window with a widget, so
        // windows need no separate registration.
        watch(host);
        switch (event) {
            case AccessibleEvent::FocusMoved: {
                // Nothing is told for a window in the background; eventFilter() makes up for it
                // when the window gets the keyboard focus.
                if (!host->isActiveWindow()) return;
                tellFocus(window, host);
                return;
            }
            case AccessibleEvent::ValueChanged: {
                const auto value = control != nullptr ? AccessibleValueOf(*control) : std::nullopt;
                // The order of the tests matters: a null control leaves the value empty, so the
                // control is dereferenced only when there is one.
                if (!value || !IsAccessibleNode(*control)) return;
                QAccessibleValueChangeEvent change(interfaceFor(control), value->current);
                QAccessible::updateAccessibility(&change);
                return;
            }
            case AccessibleEvent::NameChanged:
                tell(host, control, QAccessible::NameChanged);
                return;
            case AccessibleEvent::DescriptionChanged:
                tell(host, control, QAccessible::DescriptionChanged);
                return;
            case AccessibleEvent::StructureChanged:
                if (control != nullptr) {
                    // The kit sends one event for both directions, and the control's visibility at
                    // this moment decides which of the two Qt hears.
                    tell(host, control,
                         control->isVisible() ? QAccessible::ObjectShow : QAccessible::ObjectHide);
                }
                return;
            case AccessibleEvent::StateChanged: {
                if (control == nullptr || !IsAccessibleNode(*control)) return;
                QAccessible::State changed;
                // In this Qt event a set flag means "this state changed", not its new value. It is
                // therefore set for enabling and disabling alike, and a listener reads the result
                // from state().
                changed.disabled = true;
                QAccessibleStateChangeEvent change(interfaceFor(control), changed);
                QAccessible::updateAccessibility(&change);
                return;
            }
            case AccessibleEvent::WindowShown:
            case AccessibleEvent::ControlGone:
                return;  // Qt tells the native window's showing itself
        }
    }

    // The kit keeps its focus while its window is inactive; when the window takes the keyboard
    // focus again, Qt tells the focus on the window, and the control that shows the focus ring
    // is told right after it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            // The widget may be destroyed before the timer fires, and the QPointer is null then.
            // The active window and the layout window are also checked at that later time, as both
            // may have changed.
            QPointer<QWidget> host(qobject_cast<QWidget*>(watched));
            QTimer::singleShot(0, this, [this, host] {
                if (host == nullptr || !host->isActiveWindow()) return;
                if (LayoutWindow* window = WindowOfWidget(host)) {
                    if (AccessibleFocusOf(*window) != nullptr) tellFocus(*window, host);
                }
            });
        }
        // The filter only watches; returning true would keep the focus event from the widget.
        return false;
    }

private:
    void forget(Control* control) {
        const auto it = ids_.find(control);
        if (it == ids_.end()) return;
        // Qt may have dropped the interface already, in which case only the entry is left to
        // erase. Otherwise the node is cut from its control first and deleted after, while the id
        // is still at hand.
        if (auto* node = dynamic_cast<ControlAccessible*>(QAccessible::accessibleInterface(it->second))) {
            node->forget();
            QAccessible::deleteAccessibleInterface(it->second);
        }
        ids_.erase(it);
    }

    void tellFocus(const LayoutWindow& window, QWidget* host) {
        // With no focused control the focus is told on the window itself, so moving from a control
        // to nothing is heard as well.
        if (Control* focused = AccessibleFocusOf(window)) {
            QAccessibleEvent focus(interfaceFor(focused), QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        } else {
            QAccessibleEvent focus(host, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }

    void tell(QWidget* host, Control* control, QAccessible::Event type) {
        if (control == nullptr) {
            QAccessibleEvent event(host, type);
            QAccessible::updateAccessibility(&event);
            return;
        }
        // A control that is no node (a layout shown or hidden) is told through the window.
        QAccessibleInterface* iface = IsAccessibleNode(*control) ? interfaceFor(control) : nullptr;
        // Hiding a layout reaches Qt as ObjectReorder on the window, which prompts a listener to
        // read the children again, while a changed name stays NameChanged.
        if (iface == nullptr) {
            QAccessibleEvent event(host, type == QAccessible::NameChanged ? type
                                                                          : QAccessible::ObjectReorder);
            QAccessible::updateAccessibility(&event);
            return;
        }
        QAccessibleEvent event(iface, type);
        QAccessible::updateAccessibility(&event);
    }

    void watch(QWidget* host) {
        // Without this test each event from the window would add another connection to its
        // destroyed signal.
        if (watched_.count(host) != 0) return;
        watched_[host] = true;
        host->installEventFilter(this);
        // Erasing the entry matters because a later widget may get the same address; it would be
        // taken as watched already and never receive the filter.
        QObject::connect(host, &QObject::destroyed, this, [this, host] { watched_.erase(host); });
    }

    // Keys are compared as addresses and never followed, so an entry does no more than lead to an
    // id.
    std::unordered_map<const Control*, QAccessible::Id> ids_;
    // Only the presence of a key counts; the stored bool is not read.
    std::unordered_map<const QObject*, bool> watched_;
};

Bridge& TheBridge() {
    // Lives until the process ends: Qt may still ask the interfaces it holds at its own end.
    static Bridge* bridge = new Bridge;
    return *bridge;
}

QAccessibleInterface* InterfaceFor(Control* control) { return TheBridge().interfaceFor(control); }

QAccessibleInterface* Factory(const QString&, QObject* object) {
    // Qt offers the factory other objects too. The null answer for them leaves Qt free to use its
    // own interfaces, and the class name it passes is not needed.
    auto* host = dynamic_cast<WindowHost*>(object);
    return host != nullptr ? new WindowAccessible(host) : nullptr;
}

}  // namespace

void EnsureQtAccessibility() {
    // The initialiser of a local static runs once, so repeated calls neither install a second
    // factory nor add the listener again, which would tell Qt each event twice.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        AddAccessibilityListener(&TheBridge());
        return true;
    }();
    (void)installed;
}

}  // namespace tarvik::kit
