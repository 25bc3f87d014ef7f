#include "ui/controls/my_rich_edit_ui.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "kit/attribute_table.h"
#include "kit/notation.h"
#include "platform/message_numbers.h"

namespace tarvik {
namespace {

constexpr int kNotSet = -1;
// Beyond every 32-bit bound: a longer number reads as this, so it compares as above any maximum
// (or, negative, below any minimum) instead of wrapping or stopping at a bound.
constexpr std::int64_t kValueCap = std::int64_t{1} << 40;

// The field's value as the C library reads a decimal integer (kit::ReadCInteger); no digits give
// 0. Any number of digits is read safely: the magnitude stops growing at kValueCap.
std::int64_t ReadFieldValue(std::u16string_view text) {
    return std::clamp(kit::ReadCInteger(text).value, -kValueCap, kValueCap);
}

}  // namespace

std::u16string CMyRichEditUI::className() const { return u"MyRichEditUI"; }

void* CMyRichEditUI::getInterface(std::u16string_view name) {
    if (name == u"MyRichEdit") return this;
    return RichEdit::getInterface(name);
}

bool CMyRichEditUI::setAttribute(std::u16string_view name, std::u16string_view value) {
    using E = CMyRichEditUI;
    static const kit::AttributeTable<E> table{
        {u"number", [](E& c, std::u16string_view v) { c.number_ = v == u"true"; }},
        {u"min", [](E& c, std::u16string_view v) { c.min_ = kit::ReadInt(v); }},
        {u"max", [](E& c, std::u16string_view v) { c.max_ = kit::ReadInt(v); }},
        // The field's own text limit stays as it is: this limit applies to typing only.
        {u"maxchar", [](E& c, std::u16string_view v) { c.maxChar_ = kit::ReadInt(v); }},
    };
    return table.apply(*this, name, value) || RichEdit::setAttribute(name, value);
}

std::intptr_t CMyRichEditUI::messageFilter(std::uint32_t message, std::uintptr_t wParam,
                                           std::intptr_t lParam, bool& handled) {
    // A refused message returns 0 without `handled`, so it never reaches the field.
    if (!isVisible() || !isEnabled()) return 0;
    if (!isMouseEnabled() && message >= kWmMouseFirst && message <= kWmMouseLast) return 0;
    if (message == kWmMouseWheel && (wParam & kMkControl) == 0) return 0;
    if (message == kWmChar && !acceptsCharacter(wParam)) return 0;
    return RichEdit::messageFilter(message, wParam, lParam, handled);
}

bool CMyRichEditUI::acceptsCharacter(std::uintptr_t unit) const {
    if (!number_) {
        // Counted before the new character, whatever is selected.
        return maxChar_ <= 0 || textLength() < maxChar_;
    }
    // Only digits, control characters included in the refusal.
    if (unit < u'0' || unit > u'9') return false;
    if (min_ == kNotSet || max_ == kNotSet) return true;

    // The value the field would hold once the character replaced the selection.
    int start = 0, end = 0;
    getSel(start, end);
    const std::u16string& now = text();
    std::u16string after = now.substr(0, static_cast<std::size_t>(start));
    after.push_back(static_cast<char16_t>(unit));
    after.append(now, static_cast<std::size_t>(end));
    const std::int64_t v = ReadFieldValue(after);
    if (v > max_) return false;
    if (v < min_) return false;
    if (v == min_) return true;
    // 0 is taken only when it is the minimum: with a negative minimum it is refused although it
    // lies inside the range.
    return v != 0;
}

}  // namespace tarvik
