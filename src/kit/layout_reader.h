#pragma once

#include <optional>
#include <string_view>

#include "kit/layout_document.h"

// The layout builder: reads a layout document and builds its control tree.
//
// The document's root element is "Window"; inside it come "Font" elements, "Default" elements
// and one root control. Each control element is built by the kit when it knows the name (the
// names controls register), else by the window's factory; an element nobody builds is skipped
// with everything inside it. Defaults for the element's kind are applied first, then the
// element's own attributes in document order. Children of a control that is not a container are
// skipped, and so is anything nested deeper than kMaxNesting.
namespace tarvik::kit {

inline constexpr int kMaxNesting = 64;

// The document, or nothing when the text is not well-formed XML, its root is not "Window", or it
// holds no root control.
// `xml` is the document's bytes in the encoding it declares (UTF-8 when it declares none).
std::optional<LayoutDocument> ReadLayout(std::string_view xml, const ControlFactory& factory);

}  // namespace tarvik::kit
