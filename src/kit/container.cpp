/*
 * Owns a list of child controls and passes placement, painting, attaching and searches down to
 * them. Placing the container runs setPos, which hands the area inside the inset to
 * layoutChildren, the step that layout classes replace. List order is also stacking order:
 * painting runs forwards and hit testing backwards, so the child drawn last is the first asked.
 * Changes to the list, the inset or the padding only request a layout pass; the children move when
 * that pass places the container again.
 */
#include "kit/container.h"

#include <algorithm>

#include "kit/attribute_table.h"
#include "kit/control_registry.h"
#include "kit/notation.h"

namespace tarvik::kit {
namespace {

[[maybe_unused]] const bool registered =
    RegisterControlElement(u"Container", []() -> std::unique_ptr<Control> {
        return std::make_unique<Container>();
    });

// Holds each side within kMaxExtent both ways, so a side read as 2000000 becomes 1048576. Negative
// insets are kept, unlike a negative childpadding, which becomes 0.
Edges ClampedQuad(std::u16string_view value) {
    const Edges q = ReadQuad(value);
    auto c = [](int v) { return std::clamp(v, -kMaxExtent, kMaxExtent); };
    return Edges{c(q.left), c(q.top), c(q.right), c(q.bottom)};
}

}  // namespace

std::u16string Container::className() const { return u"Container"; }

void* Container::getInterface(std::u16string_view name) {
    if (name == u"Container" || name == u"IContainer") return this;
    return Control::getInterface(name);
}

bool Container::setAttribute(std::u16string_view name, std::u16string_view value) {
    static const AttributeTable<Container> table{
        {u"inset", [](Container& c, std::u16string_view v) { c.setInset(ClampedQuad(v)); }},
        {u"childpadding",
         [](Container& c, std::u16string_view v) {
             c.setChildPadding(std::clamp(ReadInt(v), 0, kMaxExtent));
         }},
    };
    return table.apply(*this, name, value) || Control::setAttribute(name, value);
}

// Goes through the virtual addAt, so a class that overrides addAt sees appended children too.
bool Container::add(std::unique_ptr<Control> control) {
    return addAt(std::move(control), count());
}

bool Container::addAt(std::unique_ptr<Control> control, int index) {
    // An index equal to count() is allowed and appends. The control was passed by value, so a
    // refused one is destroyed when this returns.
    if (control == nullptr || index < 0 || index > count()) return false;
    control->attach(window(), this);
    children_.insert(children_.begin() + index, std::move(control));
    needLayout();
    return true;
}

bool Container::remove(Control* control) {
    const int index = indexOf(control);
    return index >= 0 && removeAt(index);
}

bool Container::removeAt(int index) {
    if (index < 0 || index >= count()) return false;
    // Taken out of the list first, so that nothing the child's destructor calls finds it there.
    std::unique_ptr<Control> gone = std::move(children_[static_cast<std::size_t>(index)]);
    children_.erase(children_.begin() + index);
    // Destroyed here and not at the end of the scope, so the child is gone before the layout is
    // requested.
    gone.reset();
    needLayout();
    return true;
}

void Container::removeAll() {
    // The swap empties children_ before any destructor runs, so code called from those destructors
    // sees a container without children.
    std::vector<std::unique_ptr<Control>> gone;
    gone.swap(children_);
    gone.clear();
    needLayout();
}

Control* Container::itemAt(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return children_[static_cast<std::size_t>(index)].get();
}

int Container::indexOf(const Control* control) const {
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == control) return static_cast<int>(i);
    }
    return -1;
}

void Container::setInset(const Edges& inset) {
    inset_ = inset;
    needLayout();
}

void Container::setChildPadding(int padding) {
    childPadding_ = padding;
    needLayout();
}

void Container::setPos(const Rect& rect) {
    Control::setPos(rect);
    // Runs even when the rectangle is unchanged and Control::setPos returned early: a child may
    // have been added, hidden or resized inside the same box.
    layoutChildren(innerRect());
}

void Container::layoutChildren(const Rect& inner) {
    for (const auto& child : children_) {
        // A hidden child keeps its old rectangle until a pass finds it visible again.
        if (child->isVisible()) child->setPos(inner);
    }
}

void Container::paint(Painter& painter, const Rect& dirty) {
    // Control::paint draws the container's own steps, border included, and restores the painter
    // before the children are drawn over them.
    Control::paint(painter, dirty);
    const Rect area = pos().intersected(dirty);
    if (!area.isEmpty()) paintChildren(painter, area);
}

void Container::listPaintedPictures(std::vector<std::u16string>& pictures) const {
    // Tested here because a visible child of a hidden container would otherwise still list its
    // pictures.
    if (!isVisible()) return;
    Control::listPaintedPictures(pictures);
    for (const auto& child : children_) child->listPaintedPictures(pictures);
}

void Container::paintChildren(Painter& painter, const Rect& dirty) {
    for (const auto& child : children_) {
        if (child->isVisible()) child->paint(painter, dirty);
    }
}

void Container::attach(LayoutWindow* window, Control* parent) {
    Control::attach(window, parent);
    // Carries the window down a subtree that was built before it joined one. The container's own
    // onAttached() has already run by then.
    for (const auto& child : children_) child->attach(window, this);
}

// Searches depth first, the container before its children, so of several controls with the same
// name the earliest in the tree is returned.
Control* Container::findControl(std::u16string_view name) {
    if (Control* self = Control::findControl(name)) return self;
    for (const auto& child : children_) {
        if (Control* found = child->findControl(name)) return found;
    }
    return nullptr;
}

Control* Container::findControlAt(Point point) {
    if (!isVisible() || !pos().contains(point)) return nullptr;
    // Later children are painted above earlier ones, so they are asked first.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        if (Control* found = (*it)->findControlAt(point)) return found;
    }
    // With the mouse disabled the container itself is transparent, but its children could still be
    // hit above. Returning nullptr lets the parent go on to a sibling underneath.
    return isMouseEnabled() ? this : nullptr;
}

}  // namespace tarvik::kit
