#include "kit/progress.h"

#include <algorithm>
#include <cstdint>

#include "kit/attribute_table.h"
#include "kit/control_registry.h"
#include "kit/notation.h"
#include "kit/qt_painter.h"

namespace tarvik::kit {
namespace {

[[maybe_unused]] const bool registered =
    RegisterControlElement(u"Progress", []() -> std::unique_ptr<Control> {
        return std::make_unique<Progress>();
    });

}  // namespace

Progress::Progress() { setAlign(HorizontalAlign::Center); }

QString Progress::className() const { return QStringLiteral("Progress"); }

void* Progress::getInterface(QStringView name) {
    return name == u"Progress" ? this : Label::getInterface(name);
}

bool Progress::setAttribute(QStringView name, QStringView value) {
    static const AttributeTable<Progress> table{
        {u"min", [](Progress& c, QStringView v) { c.setMinimum(ReadInt(v)); }},
        {u"max", [](Progress& c, QStringView v) { c.setMaximum(ReadInt(v)); }},
        {u"value", [](Progress& c, QStringView v) { c.setValue(ReadInt(v)); }},
        {u"hor", [](Progress& c, QStringView v) { c.setHorizontal(ReadBool(v)); }},
        {u"foreimage", [](Progress& c, QStringView v) { c.setForeImage(v.toString()); }},
    };
    return table.apply(*this, name, value) || Label::setAttribute(name, value);
}

QSize Progress::estimateSize(QSize available) const { return Control::estimateSize(available); }

void Progress::setMinimum(int min) {
    min_ = min;
    invalidate();
}

void Progress::setMaximum(int max) {
    max_ = max;
    invalidate();
}

void Progress::setValue(int value) {
    value_ = value;
    invalidate();
}

void Progress::setHorizontal(bool horizontal) {
    horizontal_ = horizontal;
    invalidate();
}

void Progress::setForeImage(const QString& description) {
    foreImage_ = description;
    invalidate();
}

void Progress::paintStatus(Painter& painter) {
    if (foreImage_.isEmpty()) return;
    // The covered share of the range, held inside 0..1 without touching the stored values.
    const std::int64_t span = max_ > min_ ? std::int64_t{max_} - min_ : 1;
    const std::int64_t done = std::clamp<std::int64_t>(std::int64_t{value_} - min_, 0, span);
    const QRect box = pos();
    QRect filled = box;
    if (horizontal_) {
        filled.setWidth(static_cast<int>(box.width() * done / span));
    } else {
        const int height = static_cast<int>(box.height() * done / span);
        filled.setTop(box.bottom() + 1 - height);
    }
    if (filled.isEmpty()) return;
    // The picture spans the whole bar; only the covered part of it shows.
    painter.save();
    painter.intersectClip(ToRect(filled));
    drawImage(painter, foreImage_);
    painter.restore();
}

}  // namespace tarvik::kit
