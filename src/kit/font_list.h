#pragma once

#include <cstddef>
#include <vector>

#include "kit/font_definition.h"

// A window's fonts, numbered from 0 in the order the layout lists them. The list holds the
// definitions only; a back end turns a definition into its own font where it measures or draws.
namespace tarvik::kit {

class FontList {
public:
    FontList();
    // A list without fonts, for a control that belongs to no window: it gives the default font.
    // Main thread only.
    static const FontList& Empty();

    void add(const FontDefinition& definition);

    // The font at `index`; the kit's default font for an index the list does not hold.
    const FontDefinition& definition(int index) const;

    std::size_t size() const { return definitions_.size(); }

private:
    bool holds(int index) const {
        return index >= 0 && static_cast<std::size_t>(index) < definitions_.size();
    }

    std::vector<FontDefinition> definitions_;
    FontDefinition defaultDefinition_;
};

}  // namespace tarvik::kit
