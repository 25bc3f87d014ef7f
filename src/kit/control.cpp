#include "kit/control.h"

#include <algorithm>

#include "kit/attribute_table.h"
#include "kit/control_registry.h"
#include "kit/image_cache.h"
#include "kit/image_description.h"
#include "kit/layout_window.h"
#include "kit/notation.h"
#include "kit/qt_painter.h"

namespace tarvik::kit {
namespace {

[[maybe_unused]] const bool registered = RegisterControlElement(u"Control", []() -> std::unique_ptr<Control> {
    return std::make_unique<Control>();
});

int Extent(QStringView value) { return std::clamp(ReadInt(value), 0, kMaxExtent); }

}  // namespace

Control::~Control() {
    if (window_ != nullptr) window_->forgetControl(this);
}

QString Control::className() const { return QStringLiteral("Control"); }

void* Control::getInterface(QStringView name) {
    return name == u"Control" ? this : nullptr;
}

bool Control::setAttribute(QStringView name, QStringView value) {
    static const AttributeTable<Control> table{
        {u"name", [](Control& c, QStringView v) { c.setName(v.toString()); }},
        {u"text", [](Control& c, QStringView v) { c.setText(v.toString()); }},
        {u"width", [](Control& c, QStringView v) { c.setFixedWidth(Extent(v)); }},
        {u"height", [](Control& c, QStringView v) { c.setFixedHeight(Extent(v)); }},
        {u"visible", [](Control& c, QStringView v) { c.setVisible(ReadBool(v)); }},
        {u"enabled", [](Control& c, QStringView v) { c.setEnabled(ReadBool(v)); }},
        {u"mouse", [](Control& c, QStringView v) { c.setMouseEnabled(ReadBool(v)); }},
        {u"bkcolor", [](Control& c, QStringView v) { c.setBkColor(ReadColour(v)); }},
        {u"bkimage", [](Control& c, QStringView v) { c.setBkImage(v.toString()); }},
        {u"bordercolor", [](Control& c, QStringView v) { c.setBorderColor(ReadColour(v)); }},
        {u"bordersize", [](Control& c, QStringView v) { c.setBorderSize(Extent(v)); }},
    };
    return table.apply(*this, name, value);
}

void Control::applyAttributeList(QStringView list) {
    for (const auto& [name, value] : ReadAttributeList(list)) setAttribute(name, value);
}

void Control::doEvent(Event& event) {
    // Input for a disabled control is dropped here, in one place.
    if (!enabled_ && (IsMouseEvent(event.type) || IsKeyEvent(event.type))) return;
    switch (event.type) {
        case EventType::MouseEnter: onMouseEnter(event); break;
        case EventType::MouseLeave: onMouseLeave(event); break;
        case EventType::MouseMove: onMouseMove(event); break;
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
    if (parent_ != nullptr) parent_->doEvent(event);
}

QSize Control::estimateSize(QSize) const { return QSize(fixedWidth_, fixedHeight_); }

void Control::setPos(const QRect& rect) {
    if (rect == pos_) return;
    invalidate();
    pos_ = rect;
    invalidate();
}

void Control::paint(Painter& painter, const QRect& dirty) {
    const QRect area = pos_.intersected(dirty);
    if (area.isEmpty()) return;
    painter.save();
    painter.setClip(ToRect(area));
    paintBkColor(painter);
    paintBkImage(painter);
    paintStatus(painter);
    paintText(painter);
    paintBorder(painter);
    painter.restore();
}

void Control::listPaintedPictures(QStringList& pictures) const {
    if (visible_ && !bkImage_.isEmpty()) pictures.append(bkImage_);
}

void Control::paintBkColor(Painter& painter) { FillSolid(painter, ToRect(pos_), bkColor_); }

void Control::paintBkImage(Painter& painter) {
    if (!bkImage_.isEmpty()) drawImage(painter, bkImage_);
}

void Control::paintStatus(Painter&) {}

void Control::paintText(Painter&) {}

void Control::paintBorder(Painter& painter) {
    if (borderSize_ <= 0) return;
    const Rect r = ToRect(pos_);
    const int s = std::min({borderSize_, r.width, r.height});
    FillSolid(painter, Rect{r.x, r.y, r.width, s}, borderColor_);
    FillSolid(painter, Rect{r.x, r.endY() - s, r.width, s}, borderColor_);
    FillSolid(painter, Rect{r.x, r.y + s, s, r.height - 2 * s}, borderColor_);
    FillSolid(painter, Rect{r.endX() - s, r.y + s, s, r.height - 2 * s}, borderColor_);
}

bool Control::drawImage(Painter& painter, QStringView description, const QRect& dest) {
    const ImageDescription image = ReadImageDescription(description);
    if (image.file.isEmpty()) return false;
    const QImage& picture = ImageCache::instance().image(image.file);
    if (picture.isNull()) return false;
    DrawImage(painter, ToRect(dest), PictureOf(picture), ToRect(image.source), ToEdges(image.corner));
    return true;
}

void Control::attach(LayoutWindow* window, Control* parent) {
    window_ = window;
    parent_ = parent;
    if (window_ != nullptr) onAttached();
}

Control* Control::findControl(QStringView name) { return name == name_ ? this : nullptr; }

Control* Control::findControlAt(QPoint point) {
    if (!visible_ || !pos_.contains(point) || !mouseEnabled_) return nullptr;
    return this;
}

void Control::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    invalidate();
}

void Control::setFixedWidth(int width) {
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
    if (!visible_ && window_ != nullptr) window_->controlHidden(this);
    needLayout();
}

void Control::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    invalidate();
}

void Control::setBkColor(std::uint32_t argb) {
    bkColor_ = argb;
    invalidate();
}

void Control::setBkImage(const QString& description) {
    bkImage_ = description;
    invalidate();
}

void Control::setBorderColor(std::uint32_t argb) {
    borderColor_ = argb;
    invalidate();
}

void Control::setBorderSize(int size) {
    borderSize_ = std::clamp(size, 0, kMaxExtent);
    invalidate();
}

void Control::invalidate() {
    if (window_ != nullptr) window_->invalidate(pos_);
}

void Control::needLayout() {
    if (window_ != nullptr) window_->needLayout();
}

bool Control::hasFocus() const { return window_ != nullptr && window_->focusedControl() == this; }

void Control::setFocus() {
    if (window_ != nullptr) window_->setFocusedControl(this);
}

bool Control::setTimer(std::uintptr_t id, std::uint32_t periodMs) {
    return window_ != nullptr && window_->setControlTimer(this, id, periodMs);
}

bool Control::killTimer(std::uintptr_t id) {
    return window_ != nullptr && window_->killControlTimer(this, id);
}

void Control::sendNotify(const QString& type, std::uintptr_t wParam, std::intptr_t lParam) {
    if (window_ != nullptr) window_->sendNotify(this, type, wParam, lParam);
}

}  // namespace tarvik::kit
