#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/control.h"
#include "kit/font_list.h"
#include "kit/geometry.h"

// A layout as the builder read it: the window's attributes, its fonts, its default attribute
// lists and the control tree.
namespace tarvik::kit {

struct WindowAttributes {
    Size size;         // initial client size; empty when the layout gives none
    Size minimumSize;  // "mininfo"
    Edges sizeBox;     // resize border widths: left, top, right, bottom
    Edges caption;     // drag band: left and right are kept free at the sides, bottom is its height
};

struct LayoutDocument {
    WindowAttributes window;
    std::vector<FontDefinition> fonts;
    // Kind of control (element name) and the attribute list that applies to every control of
    // that kind, in document order.
    std::vector<std::pair<std::u16string, std::u16string>> defaults;
    std::unique_ptr<Control> root;
};

// The window's control factory: a new control for an element name the kit does not know, or
// nullptr.
using ControlFactory = std::function<std::unique_ptr<Control>(std::u16string_view element)>;

}  // namespace tarvik::kit
