/*
 * Holds the state shared by all controls and turns each change of it into the follow-up it needs:
 * a repaint when only the look changes, a layout pass when space is shared out anew, and a notice
 * to accessibility when the tree, a name or the enabled state changes. Events enter through
 * doEvent and fan out to the hooks; painting enters through paint and runs the steps within one
 * clip. The window, set by attach, does the real work of repaints, layout, focus, timers and
 * notifications. Until there is one, those requests end here.
 */
#include "kit/control.h"

#include <algorithm>

#include "kit/accessibility.h"
#include "kit/attribute_table.h"
#include "kit/backend.h"
#include "kit/control_registry.h"
#include "kit/image_description.h"
#include "kit/layout_window.h"
#include "kit/notation.h"

namespace tarvik::kit {
namespace {

// The initializer runs at program start and registers the factory for the element name. Nothing
// reads the variable itself; it exists so that the call has a place to run.
[[maybe_unused]] const bool registered = RegisterControlElement(u"Control", []() -> std::unique_ptr<Control> {
    return std::make_unique<Control>();
});

// A value read as -5 becomes 0, and one read as 3000000 becomes kMaxExtent, 1048576.
int Extent(std::u16string_view value) { return std::clamp(ReadInt(value), 0, kMaxExtent); }

}  // namespace

Control::~Control() {
    if (window_ != nullptr) {
        // The derived parts are already destroyed at this point, so a virtual call made through
        // this pointer reaches Control's own version. Both calls come before the members go, while
        // name and text can still be read.
        NotifyAccessibility(window_, this, AccessibleEvent::ControlGone);
        window_->forgetControl(this);
    }
}

std::u16string Control::className() const { return u"Control"; }

void* Control::getInterface(std::u16string_view name) {
    return name == u"Control" ? this : nullptr;
}

bool Control::setAttribute(std::u16string_view name, std::u16string_view value) {
    // The entries call the setters and do not write the fields, so layout attributes get the same
    // clamping and repaint requests as calls from code, and overrides of the virtual setters take
    // part.
    static const AttributeTable<Control> table{
        {u"name", [](Control& c, std::u16string_view v) { c.setName(std::u16string(v)); }},
        {u"text", [](Control& c, std::u16string_view v) { c.setText(std::u16string(v)); }},
        {u"width", [](Control& c, std::u16string_view v) { c.setFixedWidth(Extent(v)); }},
        {u"height", [](Control& c, std::u16string_view v) { c.setFixedHeight(Extent(v)); }},
        {u"visible", [](Control& c, std::u16string_view v) { c.setVisible(ReadBool(v)); }},
        {u"enabled", [](Control& c, std::u16string_view v) { c.setEnabled(ReadBool(v)); }},
        {u"mouse", [](Control& c, std::u16string_view v) { c.setMouseEnabled(ReadBool(v)); }},
        {u"bkcolor", [](Control& c, std::u16string_view v) { c.setBkColor(ReadColour(v)); }},
        {u"bkimage", [](Control& c, std::u16string_view v) { c.setBkImage(std::u16string(v)); }},
        {u"bordercolor",
         [](Control& c, std::u16string_view v) { c.setBorderColor(ReadColour(v)); }},
        {u"bordersize", [](Control& c, std::u16string_view v) { c.setBorderSize(Extent(v)); }},
    };
    return table.apply(*this, name, value);
}

void Control::applyAttributeList(std::u16string_view list) {
    // The virtual call lets a derived class's own names work in the list. A name nobody knows is
    // skipped, and of two pairs with the same name the later one is applied last.
    for (const auto& [name, value] : ReadAttributeList(list)) setAttribute(name, value);
}

void Control::doEvent(Event& event) {
    // Input for a disabled control is dropped here, in one place.
    if (!enabled_ && (IsMouseEvent(event.type) || IsKeyEvent(event.type))) return;
    switch (event.type) {
        case EventType::MouseEnter: onMouseEnter(event); break;
        case EventType::MouseLeave: onMouseLeave(event); break;
        case EventType::MouseMove: onMouseMove(event); break;
        // There is no hook for hovering; a class that wants it has to override doEvent.
        case EventType::MouseHover: break;
        case EventType::ButtonDown: onButtonDown(event); break;
        case EventType::ButtonUp: onButtonUp(event); break;
        case EventType::DoubleClick: onDoubleClick(event); break;
        case EventType::RightButtonDown: onRightButtonDown(event); break;
        case EventType::RightButtonUp: onRightButtonUp(event); break;
        case EventType::ContextMenu: onContextMenu(event); break;
        case EventType::ScrollWheel: onWheel(event); break;
        case EventType::KeyDown: onKeyDown(event); break;
        case EventType::KeyUp: onKeyUp(event); break;
        case EventType::Char: onChar(event); break;
        case EventType::SetFocus: onFocusChanged(true); break;
        case EventType::KillFocus: onFocusChanged(false); break;
        case EventType::Timer: onTimer(event.wParam); break;
    }
}

void Control::onWheel(Event& event) {
    // Climbs one parent at a time through doEvent, until a class that overrides onWheel keeps the
    // event or the top of the tree is reached.
    if (parent_ != nullptr) parent_->doEvent(event);
}

Size Control::estimateSize(Size) const { return Size{fixedWidth_, fixedHeight_}; }

void Control::setPos(const Rect& rect) {
    if (rect == pos_) return;
    // invalidate() reads pos_, so it is called on both sides of the assignment: first to erase the
    // control at its old place, then to draw it at the new one.
    invalidate();
    pos_ = rect;
    invalidate();
}

void Control::paint(Painter& painter, const Rect& dirty) {
    // The clip is only the overlap, while the steps still draw to the whole of pos_. With a
    // control spanning x 0 to 100 and a dirty area from 80 to 130, only 80 to 100 changes on
    // screen. Visibility is not tested here; the container skips hidden children before it calls
    // this.
    const Rect area = pos_.intersected(dirty);
    if (area.isEmpty()) return;
    painter.save();
    painter.setClip(area);
    paintBkColor(painter);
    paintBkImage(painter);
    paintStatus(painter);
    paintText(painter);
    paintBorder(painter);
    painter.restore();
}

void Control::listPaintedPictures(std::vector<std::u16string>& pictures) const {
    if (visible_ && !bkImage_.empty()) pictures.push_back(bkImage_);
}

void Control::paintBkColor(Painter& painter) { FillSolid(painter, pos_, bkColor_); }

void Control::paintBkImage(Painter& painter) {
    if (!bkImage_.empty()) drawImage(painter, bkImage_);
}

void Control::paintStatus(Painter&) {}

void Control::paintText(Painter&) {}

void Control::paintBorder(Painter& painter) {
    if (borderSize_ <= 0) return;
    const Rect& r = pos_;
    // No strip may be thicker than the box. The side strips leave out the rows of the top and
    // bottom ones: a 100 by 50 box with a border of 2 gets two strips of 100 by 2 and two of 2 by
    // 46. The corners are thus filled once, which keeps a translucent colour even.
    const int s = std::min({borderSize_, r.width, r.height});
    FillSolid(painter, Rect{r.x, r.y, r.width, s}, borderColor_);
    FillSolid(painter, Rect{r.x, r.endY() - s, r.width, s}, borderColor_);
    FillSolid(painter, Rect{r.x, r.y + s, s, r.height - 2 * s}, borderColor_);
    FillSolid(painter, Rect{r.endX() - s, r.y + s, s, r.height - 2 * s}, borderColor_);
}

bool Control::drawImage(Painter& painter, std::u16string_view description, const Rect& dest) {
    const ImageDescription image = ReadImageDescription(description);
    if (image.file.empty()) return false;
    // The painter's scale lets FindPicture choose the doubled version on a dense screen. A null
    // Picture gives false, which callers such as Button::paintStatus use to fall back to another
    // picture.
    const Picture picture = FindPicture(image.file, painter.scale());
    if (picture.isNull()) return false;
    DrawImage(painter, dest, picture, image.source, image.corner);
    return true;
}

void Control::attach(LayoutWindow* window, Control* parent) {
    window_ = window;
    parent_ = parent;
    // Both pointers are set first, so onAttached() can already use the window and the parent.
    // Attaching to a null window only stores the pointers and does not call the hook.
    if (window_ != nullptr) onAttached();
}

Control* Control::findControl(std::u16string_view name) { return name == name_ ? this : nullptr; }

Control* Control::findControlAt(Point point) {
    if (!visible_ || !pos_.contains(point) || !mouseEnabled_) return nullptr;
    return this;
}

void Control::setText(const std::u16string& text) {
    if (text == text_) return;
    // Must be asked before text_ changes, because the answer can depend on the text. A label going
    // from no text to "Save" changes the tree; going from "Save" to "Saved" changes only its name.
    const bool wasNode = IsAccessibleNode(*this);
    text_ = text;
    invalidate();
    // A label without text is no node: gaining or losing its text changes the tree.
    if (wasNode != IsAccessibleNode(*this)) {
        NotifyAccessibility(window_, this, AccessibleEvent::StructureChanged);
    } else if (accessibleName_.empty()) {
        NotifyAccessibility(window_, this, AccessibleEvent::NameChanged);
    }
}

void Control::setAccessibleName(const std::u16string& name) {
    if (name == accessibleName_) return;
    const bool wasNode = IsAccessibleNode(*this);
    accessibleName_ = name;
    NotifyAccessibility(window_, this,
                        wasNode != IsAccessibleNode(*this) ? AccessibleEvent::StructureChanged
                                                           : AccessibleEvent::NameChanged);
}

void Control::setFixedWidth(int width) {
    // Clamped before the comparison, so setting 2000000 twice stores 1048576 once and requests a
    // single layout pass.
    width = std::clamp(width, 0, kMaxExtent);
    if (width == fixedWidth_) return;
    fixedWidth_ = width;
    needLayout();
}

void Control::setFixedHeight(int height) {
    height = std::clamp(height, 0, kMaxExtent);
    if (height == fixedHeight_) return;
    fixedHeight_ = height;
    needLayout();
}

void Control::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    // Told after visible_ has changed, so that the window finds the control already hidden if it
    // asks. The layout pass follows because the siblings may now share the space differently.
    if (!visible_ && window_ != nullptr) window_->controlHidden(this);
    needLayout();
    NotifyAccessibility(window_, this, AccessibleEvent::StructureChanged);
}

void Control::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // A repaint is enough, as estimateSize does not look at the enabled state.
    invalidate();
    NotifyAccessibility(window_, this, AccessibleEvent::StateChanged);
}

void Control::setBkColor(std::uint32_t argb) {
    bkColor_ = argb;
    invalidate();
}

void Control::setBkImage(const std::u16string& description) {
    bkImage_ = description;
    invalidate();
}

void Control::setBorderColor(std::uint32_t argb) {
    borderColor_ = argb;
    invalidate();
}

void Control::setBorderSize(int size) {
    // The border is drawn inside pos_ and takes no part in estimateSize, so a new thickness needs
    // no layout pass.
    borderSize_ = std::clamp(size, 0, kMaxExtent);
    invalidate();
}

void Control::invalidate() {
    if (window_ != nullptr) window_->invalidate(pos_);
}

void Control::needLayout() {
    if (window_ != nullptr) window_->needLayout();
}

// The window keeps the focus as a single pointer, so at most one of its controls can answer true.
bool Control::hasFocus() const { return window_ != nullptr && window_->focusedControl() == this; }

void Control::setFocus() {
    if (window_ != nullptr) window_->setFocusedControl(this);
}

// Returns false before the control has joined a window, so a timer wanted from the beginning is
// best started in onAttached().
bool Control::setTimer(std::uintptr_t id, std::uint32_t periodMs) {
    return window_ != nullptr && window_->setControlTimer(this, id, periodMs);
}

bool Control::killTimer(std::uintptr_t id) {
    return window_ != nullptr && window_->killControlTimer(this, id);
}

void Control::sendNotify(const std::u16string& type, std::uintptr_t wParam, std::intptr_t lParam) {
    // The handler runs before this returns and may change the tree, so a caller should have its
    // own state settled before it sends.
    if (window_ != nullptr) window_->sendNotify(this, type, wParam, lParam);
}

}  // namespace tarvik::kit
