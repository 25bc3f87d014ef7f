#pragma once

#include <string>
#include <string_view>

#include "kit/geometry.h"

// A picture as a layout names it: either a bare entry name ("button_hot.png") or a description
// of quoted fields, "file='button\BT_CLOSE.png' source='45,0,90,29' corner='10,10,10,10'".
namespace tarvik::kit {

struct ImageDescription {
    std::u16string file;  // the archive entry; empty when the text names no picture
    Rect source;          // the part of the picture to use; a null rectangle: the whole picture
    Edges corner;         // edge widths that keep their size when the picture is stretched
};

// The entry of a picture's version drawn at twice its size, for screens of 125 % and more:
// "button\BT_CLOSE.png" -> "button\BT_CLOSE@2x.png" (the suffix before the extension of the last
// path part, or at the end when it has none). Its source rectangles and corners are the layout's
// values doubled.
std::u16string ScaledPictureName(std::u16string_view file);

// Whether pictures drawn at `scale` device pixels per layout pixel come from the doubled set.
constexpr bool UsesDoubledPictures(double scale) { return scale > 1.0; }

// Reads a picture description. Fields other than file, source and corner are ignored.
ImageDescription ReadImageDescription(std::u16string_view text);

}  // namespace tarvik::kit
