/*
 * Keeps fonts in the order added and answers an index outside the list, negative ones included,
 * with a 12-pixel sans-serif default.
 */
#include "kit/font_list.h"

namespace tarvik::kit {

FontList::FontList() : defaultDefinition_{u"sans-serif", 12} {}

const FontList& FontList::Empty() {
    static const FontList empty;
    return empty;
}

void FontList::add(const FontDefinition& definition) { definitions_.push_back(definition); }

// The reference may dangle after a later add().
const FontDefinition& FontList::definition(int index) const {
    return holds(index) ? definitions_[static_cast<std::size_t>(index)] : defaultDefinition_;
}

}  // namespace tarvik::kit
