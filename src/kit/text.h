#pragma once

#include "kit/label.h"

// A block of text wrapped at word breaks, drawn from the top of its box. By default it keeps 2
// pixels free at its left and right. Without a fixed height it asks a vertical layout for the
// height its wrapped text needs. A press on it in the caption band acts on the text instead of
// moving the window.
namespace tarvik::kit {

class Text : public Label {
public:
    Text();

    std::u16string className() const override;
    void* getInterface(std::u16string_view name) override;
    Size estimateSize(Size available) const override;
    void setText(const std::u16string& text) override;
    bool takesCaptionPress() const override { return true; }

protected:
    unsigned textFlags() const override;
};

}  // namespace tarvik::kit
