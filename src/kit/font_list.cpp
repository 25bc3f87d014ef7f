#include "kit/font_list.h"

#include <QStringList>
#include <algorithm>

namespace tarvik::kit {
namespace {

// Larger sizes would only come from a damaged layout; they are held to a size Qt still renders
// quickly.
constexpr int kMaxPixelSize = 512;

}  // namespace

QFont MakeFont(const FontSpec& description) {
    QFont font;
    // The style hint makes fontconfig pick a sans-serif face when the named one is missing.
    font.setFamilies(QStringList{description.face, QStringLiteral("sans-serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::clamp(description.pixelSize, 1, kMaxPixelSize));
    font.setBold(description.bold);
    font.setItalic(description.italic);
    font.setUnderline(description.underline);
    return font;
}

FontList::FontList() : default_(MakeFont(FontSpec{QStringLiteral("sans-serif"), 12})) {}

void FontList::add(const FontSpec& description) { fonts_.push_back(MakeFont(description)); }

const QFont& FontList::font(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= fonts_.size()) return default_;
    return fonts_[static_cast<std::size_t>(index)];
}

}  // namespace tarvik::kit
