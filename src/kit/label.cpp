#include "kit/label.h"

#include <QFontMetrics>
#include <algorithm>

#include "kit/attribute_table.h"
#include "kit/control_registry.h"
#include "kit/layout_window.h"
#include "kit/notation.h"
#include "kit/qt_painter.h"

namespace tarvik::kit {
namespace {

[[maybe_unused]] const bool registered =
    RegisterControlElement(u"Label", []() -> std::unique_ptr<Control> {
        return std::make_unique<Label>();
    });

QMargins ClampedPadding(QStringView value) {
    const QMargins q = ReadQuad(value);
    auto c = [](int v) { return std::clamp(v, -kMaxExtent, kMaxExtent); };
    return QMargins(c(q.left()), c(q.top()), c(q.right()), c(q.bottom()));
}

}  // namespace

QString Label::className() const { return QStringLiteral("Label"); }

void* Label::getInterface(QStringView name) {
    return name == u"Label" ? this : Control::getInterface(name);
}

bool Label::setAttribute(QStringView name, QStringView value) {
    static const AttributeTable<Label> table{
        {u"font", [](Label& c, QStringView v) { c.setFont(ReadInt(v)); }},
        {u"textcolor", [](Label& c, QStringView v) { c.setTextColor(ReadColour(v)); }},
        {u"disabledtextcolor",
         [](Label& c, QStringView v) { c.setDisabledTextColor(ReadColour(v)); }},
        {u"align", [](Label& c, QStringView v) { c.setAlign(ReadAlign(v, c.align())); }},
        {u"textpadding", [](Label& c, QStringView v) { c.setTextPadding(ClampedPadding(v)); }},
    };
    return table.apply(*this, name, value) || Control::setAttribute(name, value);
}

HorizontalAlign Label::ReadAlign(QStringView value, HorizontalAlign current) {
    if (value.contains(u"left")) current = HorizontalAlign::Left;
    if (value.contains(u"center")) current = HorizontalAlign::Center;
    if (value.contains(u"right")) current = HorizontalAlign::Right;
    return current;
}

QSize Label::estimateSize(QSize available) const {
    QSize size = Control::estimateSize(available);
    if (size.height() == 0) size.setHeight(QFontMetrics(currentFont()).height() + 4);
    return size;
}

void Label::setFont(int index) {
    font_ = index;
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

void Label::setTextPadding(const QMargins& padding) {
    textPadding_ = padding;
    needLayout();
}

const FontDefinition& Label::currentFontDefinition() const {
    return (window() != nullptr ? window()->fonts() : FontList::Empty()).definition(font_);
}

QFont Label::currentFont() const {
    if (window() == nullptr) return FontList::Empty().font(font_);
    return window()->fonts().font(font_);
}

unsigned Label::textFlags() const { return kTextVCenter | kTextSingleLine | AlignFlags(align_); }

unsigned Label::AlignFlags(HorizontalAlign align) {
    switch (align) {
        case HorizontalAlign::Left: return kTextLeft;
        case HorizontalAlign::Center: return kTextHCenter;
        case HorizontalAlign::Right: return kTextRight;
    }
    return kTextLeft;
}

void Label::paintText(Painter& painter) {
    if (text().isEmpty()) return;
    const QRect box = pos().marginsRemoved(textPadding_);
    if (box.isEmpty()) return;
    const bool dim = !isEnabled() && disabledTextColor_ != 0;
    painter.drawText(ToRect(box), ToView(text()), currentFontDefinition(),
                     dim ? disabledTextColor_ : textColor_, textFlags());
}

}  // namespace tarvik::kit
