/*
 * Implements a single-line text control that registers itself under the element name "Label".
 * Layout attributes pass through a table to the setters, which store the value and then ask for a
 * new layout or just a repaint. Painting and height estimation both look the font up by index at
 * the time of use, so they follow the window's current font list.
 */
#include "kit/label.h"

#include <algorithm>

#include "kit/attribute_table.h"
#include "kit/backend.h"
#include "kit/control_registry.h"
#include "kit/layout_window.h"
#include "kit/notation.h"

namespace tarvik::kit {
namespace {

// The initialiser does the work: it runs during static initialisation and hands over the factory.
// The value itself is never read.
[[maybe_unused]] const bool registered =
    RegisterControlElement(u"Label", []() -> std::unique_ptr<Control> {
        return std::make_unique<Label>();
    });

// Limits each side to kMaxExtent in either direction; negative padding is kept.
Edges ClampedPadding(std::u16string_view value) {
    const Edges q = ReadQuad(value);
    auto c = [](int v) { return std::clamp(v, -kMaxExtent, kMaxExtent); };
    return Edges{c(q.left), c(q.top), c(q.right), c(q.bottom)};
}

}  // namespace

std::u16string Label::className() const { return u"Label"; }

void* Label::getInterface(std::u16string_view name) {
    // The void* is made from a Label*, so a caller has to cast it back to exactly that type.
    return name == u"Label" ? this : Control::getInterface(name);
}

bool Label::setAttribute(std::u16string_view name, std::u16string_view value) {
    // Built on the first call and shared by all labels, which is why each entry receives the label
    // as a parameter.
    static const AttributeTable<Label> table{
        {u"font", [](Label& c, std::u16string_view v) { c.setFont(ReadInt(v)); }},
        {u"textcolor", [](Label& c, std::u16string_view v) { c.setTextColor(ReadColour(v)); }},
        {u"disabledtextcolor",
         [](Label& c, std::u16string_view v) { c.setDisabledTextColor(ReadColour(v)); }},
        {u"align", [](Label& c, std::u16string_view v) { c.setAlign(ReadAlign(v, c.align())); }},
        {u"textpadding",
         [](Label& c, std::u16string_view v) { c.setTextPadding(ClampedPadding(v)); }},
    };
    // A name the table accepts does not reach Control; the rest fall through to it.
    return table.apply(*this, name, value) || Control::setAttribute(name, value);
}

HorizontalAlign Label::ReadAlign(std::u16string_view value, HorizontalAlign current) {
    // A value with none of the words keeps the current alignment. "left right" ends as Right, and
    // the search is case-sensitive.
    if (value.find(u"left") != value.npos) current = HorizontalAlign::Left;
    if (value.find(u"center") != value.npos) current = HorizontalAlign::Center;
    if (value.find(u"right") != value.npos) current = HorizontalAlign::Right;
    return current;
}

Size Label::estimateSize(Size available) const {
    Size size = Control::estimateSize(available);
    // Only a height of 0 from the base class is replaced: a 16-pixel line gives 20. The width is
    // not measured from the text.
    if (size.height == 0) size.height = FontLineHeight(currentFontDefinition()) + 4;
    return size;
}

void Label::setFont(int index) {
    font_ = index;
    // The font decides the estimated height, so a repaint alone would leave the old size; the
    // colour setters need no more than invalidate().
    needLayout();
}

void Label::setTextColor(std::uint32_t argb) {
    textColor_ = argb;
    invalidate();
}

void Label::setDisabledTextColor(std::uint32_t argb) {
    disabledTextColor_ = argb;
    invalidate();
}

void Label::setAlign(HorizontalAlign align) {
    align_ = align;
    invalidate();
}

void Label::setTextPadding(const Edges& padding) {
    textPadding_ = padding;
    needLayout();
}

const FontDefinition& Label::currentFontDefinition() const {
    // A label that is not in a window yet falls back to the shared empty list, so this can be
    // called before it is attached.
    return (window() != nullptr ? window()->fonts() : FontList::Empty()).definition(font_);
}

// paintText() takes its flags from here, so a derived class changes how the text is drawn by
// overriding this.
unsigned Label::textFlags() const { return kTextVCenter | kTextSingleLine | AlignFlags(align_); }

unsigned Label::AlignFlags(HorizontalAlign align) {
    switch (align) {
        case HorizontalAlign::Left: return kTextLeft;
        case HorizontalAlign::Center: return kTextHCenter;
        case HorizontalAlign::Right: return kTextRight;
    }
    // Reached only by a value outside the three enumerators.
    return kTextLeft;
}

void Label::paintText(Painter& painter) {
    if (text().empty()) return;
    const Rect box = pos().shrunk(textPadding_);
    if (box.isEmpty()) return;
    // A disabled colour of 0 counts as not set, and the label then keeps its normal colour when
    // disabled.
    const bool dim = !isEnabled() && disabledTextColor_ != 0;
    painter.drawText(box, text(), currentFontDefinition(),
                     dim ? disabledTextColor_ : textColor_, textFlags());
}

}  // namespace tarvik::kit
