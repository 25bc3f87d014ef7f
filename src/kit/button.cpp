#include "kit/button.h"


#include "kit/attribute_table.h"
#include "kit/control_registry.h"
#include "kit/input_messages.h"
#include "kit/layout_window.h"
#include "kit/qt_painter.h"

namespace tarvik::kit {
namespace {

constexpr int kFocusRingWidth = 2;

[[maybe_unused]] const bool registered =
    RegisterControlElement(u"Button", []() -> std::unique_ptr<Control> {
        return std::make_unique<Button>();
    });

}  // namespace

Button::Button() { setAlign(HorizontalAlign::Center); }

QString Button::className() const { return QStringLiteral("Button"); }

void* Button::getInterface(QStringView name) {
    return name == u"Button" ? this : Label::getInterface(name);
}

bool Button::setAttribute(QStringView name, QStringView value) {
    static const AttributeTable<Button> table{
        {u"normalimage", [](Button& c, QStringView v) { c.setNormalImage(v.toString()); }},
        {u"hotimage", [](Button& c, QStringView v) { c.setHotImage(v.toString()); }},
        {u"pushedimage", [](Button& c, QStringView v) { c.setPushedImage(v.toString()); }},
        {u"disabledimage", [](Button& c, QStringView v) { c.setDisabledImage(v.toString()); }},
    };
    return table.apply(*this, name, value) || Label::setAttribute(name, value);
}

QSize Button::estimateSize(QSize available) const { return Control::estimateSize(available); }

bool Button::activate() {
    if (!isEnabled() || !isVisible()) return false;
    sendNotify(QStringLiteral("click"));
    return true;
}

void Button::setNormalImage(const QString& description) {
    normalImage_ = description;
    invalidate();
}

void Button::setHotImage(const QString& description) {
    hotImage_ = description;
    invalidate();
}

void Button::setPushedImage(const QString& description) {
    pushedImage_ = description;
    invalidate();
}

void Button::setDisabledImage(const QString& description) {
    disabledImage_ = description;
    invalidate();
}

void Button::listPaintedPictures(QStringList& pictures) const {
    Label::listPaintedPictures(pictures);
    if (!isVisible()) return;
    const QString& state = !isEnabled() ? disabledImage_
                           : pushed_    ? pushedImage_
                           : hot_       ? hotImage_
                                        : normalImage_;
    const QString& picture = state.isEmpty() ? normalImage_ : state;
    if (!picture.isEmpty()) pictures.append(picture);
}

void Button::paintStatus(Painter& painter) {
    // One state picture, the most specific the button has for its state.
    if (!isEnabled()) {
        if (!disabledImage_.isEmpty() && drawImage(painter, disabledImage_)) return;
    } else if (pushed_) {
        if (!pushedImage_.isEmpty() && drawImage(painter, pushedImage_)) return;
    } else if (hot_) {
        if (!hotImage_.isEmpty() && drawImage(painter, hotImage_)) return;
    }
    if (!normalImage_.isEmpty()) drawImage(painter, normalImage_);
}

void Button::paintBorder(Painter& painter) {
    Label::paintBorder(painter);
    if (!hasFocus() || !window()->showsFocusCues()) return;
    // White on the dark window around the button and on the button's own light body, two pixels
    // wide and clear of the state outlines drawn along the body's edge.
    painter.strokeRoundedRect(ToRect(pos()), kFocusRingWidth, 6, 0xFFFFFFFF);
}

void Button::onFocusChanged(bool) { invalidate(); }

void Button::onMouseEnter(Event&) {
    hot_ = true;
    invalidate();
}

void Button::onMouseLeave(Event&) {
    hot_ = false;
    invalidate();
}

void Button::onMouseMove(Event& event) {
    if (!captured_) return;
    const bool inside = pos().contains(event.mouse);
    if (inside != pushed_) {
        pushed_ = inside;
        invalidate();
    }
}

void Button::onButtonDown(Event&) {
    captured_ = true;
    pushed_ = true;
    invalidate();
}

void Button::onDoubleClick(Event& event) { onButtonDown(event); }

void Button::onButtonUp(Event& event) {
    const bool click = captured_ && pos().contains(event.mouse);
    captured_ = false;
    pushed_ = false;
    invalidate();
    if (click) activate();
}

void Button::onKeyDown(Event& event) {
    if (event.key == kVkSpace || event.key == kVkReturn) activate();
}

}  // namespace tarvik::kit
