#pragma once

#include <cstdint>

#include "kit/control.h"

// A line of text: drawn with the window's font by index, in the text colour (its alpha byte is
// ignored), placed horizontally by `align` and centred vertically inside the box less the text
// padding. Without a fixed height it asks a vertical layout for one line of its font plus 4
// pixels.
namespace tarvik::kit {

enum class HorizontalAlign { Left, Center, Right };

class Label : public Control {
public:
    std::u16string className() const override;
    void* getInterface(std::u16string_view name) override;
    bool setAttribute(std::u16string_view name, std::u16string_view value) override;
    Size estimateSize(Size available) const override;

    int font() const { return font_; }
    void setFont(int index);
    std::uint32_t textColor() const { return textColor_; }
    void setTextColor(std::uint32_t argb);
    std::uint32_t disabledTextColor() const { return disabledTextColor_; }
    void setDisabledTextColor(std::uint32_t argb);
    HorizontalAlign align() const { return align_; }
    void setAlign(HorizontalAlign align);
    const Edges& textPadding() const { return textPadding_; }
    void setTextPadding(const Edges& padding);

protected:
    void paintText(Painter& painter) override;
    // The kText flags the label draws with.
    virtual unsigned textFlags() const;
    static unsigned AlignFlags(HorizontalAlign align);
    // The font the label draws with.
    const FontDefinition& currentFontDefinition() const;

    // Reads an alignment value: the words "left", "center" and "right" are looked for in this
    // order and the last one found wins.
    static HorizontalAlign ReadAlign(std::u16string_view value, HorizontalAlign current);

private:
    int font_ = -1;
    std::uint32_t textColor_ = 0xFF000000;
    std::uint32_t disabledTextColor_ = 0;
    HorizontalAlign align_ = HorizontalAlign::Left;
    Edges textPadding_;
};

}  // namespace tarvik::kit
