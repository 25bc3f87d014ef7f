/*
 * Draws a progress bar by showing as much of a foreground picture as the value covers of its
 * range. Attribute text is converted and passed to the setters, which store it and ask for a
 * repaint; paintStatus() then works out the filled part from the stored fields. A changed value is
 * also announced to accessibility listeners.
 */
#include "kit/progress.h"

#include <algorithm>
#include <cstdint>

#include "kit/accessibility.h"
#include "kit/attribute_table.h"
#include "kit/control_registry.h"
#include "kit/notation.h"

namespace tarvik::kit {
namespace {

// Initialised for its side effect: the factory is handed over during static initialisation, and
// nothing reads the flag.
[[maybe_unused]] const bool registered =
    RegisterControlElement(u"Progress", []() -> std::unique_ptr<Control> {
        return std::make_unique<Progress>();
    });

}  // namespace

Progress::Progress() { setAlign(HorizontalAlign::Center); }

std::u16string Progress::className() const { return u"Progress"; }

void* Progress::getInterface(std::u16string_view name) {
    // The pointer leaves as void*, so the caller must cast it back to exactly Progress*.
    return name == u"Progress" ? this : Label::getInterface(name);
}

bool Progress::setAttribute(std::u16string_view name, std::u16string_view value) {
    static const AttributeTable<Progress> table{
        {u"min", [](Progress& c, std::u16string_view v) { c.setMinimum(ReadInt(v)); }},
        {u"max", [](Progress& c, std::u16string_view v) { c.setMaximum(ReadInt(v)); }},
        {u"value", [](Progress& c, std::u16string_view v) { c.setValue(ReadInt(v)); }},
        {u"hor", [](Progress& c, std::u16string_view v) { c.setHorizontal(ReadBool(v)); }},
        {u"foreimage",
         [](Progress& c, std::u16string_view v) { c.setForeImage(std::u16string(v)); }},
    };
    return table.apply(*this, name, value) || Label::setAttribute(name, value);
}

// Goes straight to Control, so any sizing Label does for its text plays no part.
Size Progress::estimateSize(Size available) const { return Control::estimateSize(available); }

void Progress::setMinimum(int min) {
    min_ = min;
    invalidate();
}

void Progress::setMaximum(int max) {
    max_ = max;
    invalidate();
}

void Progress::setValue(int value) {
    if (value == value_) return;
    value_ = value;
    invalidate();
    // Sent after value_ is stored, so that a listener asking for the value during the call gets
    // the new one.
    NotifyAccessibility(window(), this, AccessibleEvent::ValueChanged);
}

void Progress::setHorizontal(bool horizontal) {
    horizontal_ = horizontal;
    invalidate();
}

void Progress::setForeImage(const std::u16string& description) {
    foreImage_ = description;
    invalidate();
}

void Progress::paintStatus(Painter& painter) {
    if (foreImage_.empty()) return;
    // The covered share of the range, held inside 0..1 without touching the stored values.
    const std::int64_t span = max_ > min_ ? std::int64_t{max_} - min_ : 1;
    // The 64-bit subtraction cannot overflow, even for a range from the lowest to the highest int.
    // For an empty or reversed range the span is 1, so a value above min fills the bar and others
    // leave it empty.
    const std::int64_t done = std::clamp<std::int64_t>(std::int64_t{value_} - min_, 0, span);
    const Rect box = pos();
    Rect filled = box;
    if (horizontal_) {
        // Multiplied before dividing, as done / span alone would be 0 until the bar is full: width
        // 200 at 37 of 100 gives 74.
        filled.width = static_cast<int>(box.width * done / span);
    } else {
        // The bottom edge stays where it is.
        filled.height = static_cast<int>(box.height * done / span);
        filled.y = box.endY() - filled.height;
    }
    if (filled.isEmpty()) return;
    // The picture spans the whole bar; only the covered part of it shows.
    painter.save();
    // Narrows the clip instead of replacing it, so an area already excluded from this paint stays
    // excluded.
    painter.intersectClip(filled);
    drawImage(painter, foreImage_);
    painter.restore();
}

}  // namespace tarvik::kit
