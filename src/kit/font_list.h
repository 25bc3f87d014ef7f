#pragma once

#include <QFont>
#include <vector>

#include "kit/font_definition.h"

// A window's fonts, numbered from 0 in the order the layout lists them.
namespace tarvik::kit {

class FontList {
public:
    FontList();
    // A list without fonts, for a control that belongs to no window: it gives the default font.
    // Main thread only.
    static const FontList& Empty();

    void add(const FontDefinition& definition);

    // The font at `index`, as defined and as Qt measures with it; the kit's default font for an
    // index the list does not hold.
    const FontDefinition& definition(int index) const;
    const QFont& font(int index) const;

    std::size_t size() const { return fonts_.size(); }

private:
    bool holds(int index) const {
        return index >= 0 && static_cast<std::size_t>(index) < fonts_.size();
    }

    std::vector<FontDefinition> definitions_;
    std::vector<QFont> fonts_;
    FontDefinition defaultDefinition_;
    QFont default_;
};

}  // namespace tarvik::kit
