/*
 * Turns the mouse and key hooks that Control::doEvent calls into three flags, hot_, captured_ and
 * pushed_, and picks the picture to draw from them and the enabled state. A press sets captured_
 * and pushed_, moves during the press keep pushed_ in step with the pointer, and the release
 * clears both before activate() sends "click". A change of flag or picture asks for a repaint and
 * not for a layout pass, because the button's size depends on neither.
 */
#include "kit/button.h"

#include "kit/attribute_table.h"
#include "kit/control_registry.h"
#include "kit/input_messages.h"
#include "kit/layout_window.h"

namespace tarvik::kit {
namespace {

constexpr int kFocusRingWidth = 2;

[[maybe_unused]] const bool registered =
    RegisterControlElement(u"Button", []() -> std::unique_ptr<Control> {
        return std::make_unique<Button>();
    });

}  // namespace

Button::Button() { setAlign(HorizontalAlign::Center); }

std::u16string Button::className() const { return u"Button"; }

void* Button::getInterface(std::u16string_view name) {
    return name == u"Button" ? this : Label::getInterface(name);
}

bool Button::setAttribute(std::u16string_view name, std::u16string_view value) {
    static const AttributeTable<Button> table{
        {u"normalimage",
         [](Button& c, std::u16string_view v) { c.setNormalImage(std::u16string(v)); }},
        {u"hotimage", [](Button& c, std::u16string_view v) { c.setHotImage(std::u16string(v)); }},
        {u"pushedimage",
         [](Button& c, std::u16string_view v) { c.setPushedImage(std::u16string(v)); }},
        {u"disabledimage",
         [](Button& c, std::u16string_view v) { c.setDisabledImage(std::u16string(v)); }},
    };
    // The || stops at the first table that knows the name, so an attribute listed here never
    // reaches Label.
    return table.apply(*this, name, value) || Label::setAttribute(name, value);
}

// Passes over Label's version by name, so the caption has no say in the size.
Size Button::estimateSize(Size available) const { return Control::estimateSize(available); }

bool Button::activate() {
    // Needed here as well as in doEvent, because program code can call activate() directly,
    // without an event.
    if (!isEnabled() || !isVisible()) return false;
    sendNotify(u"click");
    return true;
}

void Button::setNormalImage(const std::u16string& description) {
    normalImage_ = description;
    invalidate();
}

void Button::setHotImage(const std::u16string& description) {
    hotImage_ = description;
    invalidate();
}

void Button::setPushedImage(const std::u16string& description) {
    pushedImage_ = description;
    invalidate();
}

void Button::setDisabledImage(const std::u16string& description) {
    disabledImage_ = description;
    invalidate();
}

void Button::listPaintedPictures(std::vector<std::u16string>& pictures) const {
    Label::listPaintedPictures(pictures);
    if (!isVisible()) return;
    // Same order as paintStatus: disabled beats pushed, pushed beats hot. A pushed button under
    // the pointer with no pushed picture lists normalImage_, not hotImage_.
    const std::u16string& state = !isEnabled() ? disabledImage_
                                  : pushed_    ? pushedImage_
                                  : hot_       ? hotImage_
                                               : normalImage_;
    const std::u16string& picture = state.empty() ? normalImage_ : state;
    if (!picture.empty()) pictures.push_back(picture);
}

void Button::paintStatus(Painter& painter) {
    // One state picture, the most specific the button has for its state.
    if (!isEnabled()) {
        // Only a picture that was really drawn ends the painting. When drawImage returns false,
        // control falls through to the normal picture below.
        if (!disabledImage_.empty() && drawImage(painter, disabledImage_)) return;
    } else if (pushed_) {
        if (!pushedImage_.empty() && drawImage(painter, pushedImage_)) return;
    } else if (hot_) {
        if (!hotImage_.empty() && drawImage(painter, hotImage_)) return;
    }
    if (!normalImage_.empty()) drawImage(painter, normalImage_);
}

void Button::paintBorder(Painter& painter) {
    Label::paintBorder(painter);
    // The test order matters: hasFocus() is true only for a control that has a window, so window()
    // is not null on the right of the ||.
    if (!hasFocus() || !window()->showsFocusCues()) return;
    // White on the dark window around the button and on the button's own light body, two pixels
    // wide and clear of the state outlines drawn along the body's edge.
    painter.strokeRoundedRect(pos(), kFocusRingWidth, 6, 0xFFFFFFFF);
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
    // Dragging off the held button lifts it and dragging back presses it again; only the crossing
    // itself repaints.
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

// Counts as a press, so that the release that follows it clicks too.
void Button::onDoubleClick(Event& event) { onButtonDown(event); }

void Button::onButtonUp(Event& event) {
    // Worked out before the flags are cleared, and acted on last: the window's handler runs inside
    // activate(), so it must find the button already released.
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
