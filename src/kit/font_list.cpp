#include "kit/font_list.h"

#include <QStringList>
#include <algorithm>

namespace tarvik::kit {
namespace {

// Larger sizes would only come from a damaged layout; they are held to a size Qt still renders
// quickly.
constexpr int kMaxPixelSize = 512;

}  // namespace

QFont MakeFont(const FontDefinition& definition) {
    QFont font;
    // The style hint makes fontconfig pick a sans-serif face when the named one is missing.
    font.setFamilies(QStringList{definition.face, QStringLiteral("sans-serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::clamp(definition.pixelSize, 1, kMaxPixelSize));
    font.setBold(definition.bold);
    font.setItalic(definition.italic);
    font.setUnderline(definition.underline);
    return font;
}

FontList::FontList() : default_(MakeFont(FontDefinition{QStringLiteral("sans-serif"), 12})) {}

void FontList::add(const FontDefinition& definition) { fonts_.push_back(MakeFont(definition)); }

const QFont& FontList::font(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= fonts_.size()) return default_;
    return fonts_[static_cast<std::size_t>(index)];
}

}  // namespace tarvik::kit
