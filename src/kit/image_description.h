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

// Reads a picture description. Fields other than file, source and corner are ignored.
ImageDescription ReadImageDescription(std::u16string_view text);

}  // namespace tarvik::kit
