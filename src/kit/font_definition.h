#pragma once

#include <string>

namespace tarvik::kit {

// A font as a layout defines it. A face the system does not have (the layouts name a Windows
// face) falls back to a sans-serif face of the back end's choosing.
struct FontDefinition {
    std::u16string face;
    int pixelSize = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    friend bool operator==(const FontDefinition&, const FontDefinition&) = default;
};

// Larger sizes would only come from a damaged layout; they are held to a size every back end
// still renders quickly.
inline constexpr int kMaxFontPixelSize = 512;

}  // namespace tarvik::kit
