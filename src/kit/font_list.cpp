#include "kit/font_list.h"

#include "kit/qt_painter.h"

namespace tarvik::kit {

FontList::FontList()
    : defaultDefinition_{u"sans-serif", 12}, default_(MakeFont(defaultDefinition_)) {}

const FontList& FontList::Empty() {
    static const FontList empty;
    return empty;
}

void FontList::add(const FontDefinition& definition) {
    definitions_.push_back(definition);
    fonts_.push_back(MakeFont(definition));
}

const FontDefinition& FontList::definition(int index) const {
    return holds(index) ? definitions_[static_cast<std::size_t>(index)] : defaultDefinition_;
}

const QFont& FontList::font(int index) const {
    return holds(index) ? fonts_[static_cast<std::size_t>(index)] : default_;
}

}  // namespace tarvik::kit
