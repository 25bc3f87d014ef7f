#include "ui/controls/my_progress_ui.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "kit/attribute_table.h"
#include "kit/painter.h"
#include "kit/notation.h"

namespace tarvik {
namespace {

// The range as painted: max above min, the value inside min..max. Held in 64 bits because
// min + 1 and max - min can leave the 32-bit range.
struct PaintedRange {
    std::int64_t min;
    std::int64_t max;
    std::int64_t value;
};

PaintedRange RepairRange(int min, int max, int value) {
    PaintedRange range{min, max, value};
    if (range.max <= range.min) range.max = range.min + 1;
    if (range.value > range.max) range.value = range.max;
    if (range.value < range.min) range.value = range.min;
    return range;
}

int ToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// length × share / range with the product formed first and the quotient truncated toward zero,
// for 0 ≤ share ≤ range and 0 < range < 2^32. Layout values at the ends of the 32-bit range would
// overflow the plain product (even in 64 bits); split into quotient and remainder the result is
// exact, and for every ordinary bar it is the plain formula's.
std::int64_t ScaleTowardZero(std::int64_t length, std::uint64_t share, std::uint64_t range) {
    const std::uint64_t magnitude =
        length < 0 ? 0 - static_cast<std::uint64_t>(length) : static_cast<std::uint64_t>(length);
    const std::uint64_t scaled = magnitude / range * share + magnitude % range * share / range;
    return length < 0 ? -static_cast<std::int64_t>(scaled) : static_cast<std::int64_t>(scaled);
}

}  // namespace

std::u16string CMyProgressUI::className() const { return u"MyProgressUI"; }

void* CMyProgressUI::getInterface(std::u16string_view name) {
    return name == u"Progress" ? this : Progress::getInterface(name);
}

bool CMyProgressUI::setAttribute(std::u16string_view name, std::u16string_view value) {
    static const kit::AttributeTable<CMyProgressUI> table{
        {u"progresscolor",
         [](CMyProgressUI& c, std::u16string_view v) { c.setProgressColor(kit::ReadColour(v)); }},
        // On this control "bkcolor1" is the fill, not a second background colour.
        {u"bkcolor1",
         [](CMyProgressUI& c, std::u16string_view v) { c.setProgressColor(kit::ReadColour(v)); }},
        {u"margins",
         [](CMyProgressUI& c, std::u16string_view v) { c.setMargins(kit::ReadQuad(v)); }},
    };
    return table.apply(*this, name, value) || Progress::setAttribute(name, value);
}

void CMyProgressUI::setProgressColor(std::uint32_t argb) {
    progressColor_ = argb;
    invalidate();
}

void CMyProgressUI::paintStatus(kit::Painter& painter) {
    // Step 1: repair the range and keep what was repaired, so that the control reports the
    // values it shows.
    const PaintedRange range = RepairRange(minimum(), maximum(), value());
    if (ToInt(range.max) != maximum()) setMaximum(ToInt(range.max));
    if (range.value != value()) setValue(ToInt(range.value));

    const kit::Rect box = pos();
    const std::int64_t l = box.x;
    const std::int64_t t = box.y;
    const std::int64_t r = l + box.width;
    const std::int64_t b = t + box.height;
    const std::int64_t ml = margins_.left;
    const std::int64_t mt = margins_.top;
    const std::int64_t mr = margins_.right;
    const std::int64_t mb = margins_.bottom;
    const auto span = static_cast<std::uint64_t>(range.max - range.min);

    // Step 2 or 3: the inset box, cut to the covered share. A horizontal bar fills from the
    // left, a vertical one from the bottom.
    std::int64_t left = l + ml;
    std::int64_t top = t + mt;
    std::int64_t right = r - mr;
    std::int64_t bottom = b - mb;
    if (isHorizontal()) {
        const auto done = static_cast<std::uint64_t>(range.value - range.min);
        right = l + ml + ScaleTowardZero((r - l) - (ml + mr), done, span);
    } else {
        const auto remaining = static_cast<std::uint64_t>(range.max - range.value);
        top = t + mt + ScaleTowardZero((b - t) - (mt + mb), remaining, span);
    }

    // Step 4. Painting is clipped to the control anyway; cutting the rectangle to it first keeps
    // the coordinates within what a rectangle holds.
    left = std::max(left, l);
    top = std::max(top, t);
    right = std::min(right, r);
    bottom = std::min(bottom, b);
    if (left >= right || top >= bottom) return;
    const kit::Rect filled{static_cast<int>(left), static_cast<int>(top),
                           static_cast<int>(right - left), static_cast<int>(bottom - top)};
    kit::FillSolid(painter, filled, progressColor_);
}

}  // namespace tarvik
