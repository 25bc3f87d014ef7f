/*
 * Registers the "Text" element and measures its wrapped text, so that a layout can ask for the
 * height at a given width. estimateSize measures with the flags from textFlags, and setText asks
 * for a new layout when that height may change.
 */
#include "kit/text.h"

#include <algorithm>

#include "kit/backend.h"
#include "kit/control_registry.h"

namespace tarvik::kit {
namespace {

[[maybe_unused]] const bool registered =
    RegisterControlElement(u"Text", []() -> std::unique_ptr<Control> {
        return std::make_unique<Text>();
    });

}  // namespace

Text::Text() { setTextPadding(Edges{2, 0, 2, 0}); }

std::u16string Text::className() const { return u"Text"; }

void* Text::getInterface(std::u16string_view name) {
    return name == u"Text" ? this : Label::getInterface(name);
}

unsigned Text::textFlags() const { return kTextTop | kTextWordWrap | AlignFlags(align()); }

Size Text::estimateSize(Size available) const {
    // Control's estimate is called directly, passing over Label's. A height above 0 from it is
    // final.
    Size size = Control::estimateSize(available);
    if (size.height > 0) return size;
    // Wrapped for the width it will get: its own, but no more than is available.
    const int width = size.width > 0 ? std::min(size.width, std::max(available.width, 0))
                                     : available.width;
    const Edges& pad = textPadding();
    // With no width of its own, 200 available and the default padding, the text wraps at 196. The
    // floor of 1 covers widths smaller than the padding.
    const int wrapWidth = std::max(width - pad.left - pad.right, 1);
    int textHeight = 0;
    if (!text().empty()) {
        textHeight = MeasureText(text(), currentFontDefinition(), wrapWidth, textFlags()).height;
    }
    size.height = std::max(textHeight + pad.top + pad.bottom, 0);
    return size;
}

void Text::setText(const std::u16string& text) {
    Label::setText(text);
    // Its wrapped height may have changed.
    if (fixedHeight() == 0) needLayout();
}

}  // namespace tarvik::kit
