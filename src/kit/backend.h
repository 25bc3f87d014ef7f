#pragma once

#include <string>
#include <string_view>

#include "kit/font_definition.h"
#include "kit/geometry.h"
#include "kit/painter.h"

// What the kit's core asks of the toolkit beneath it, besides windows and painting: text
// measurement, the decoded skin pictures and the clipboard. Each back end (Qt on Linux, Win32 on
// Windows) defines these functions once; the program links exactly one back end.
//
// Main thread only.
namespace tarvik::kit {

// The height of a line of text in `font`: what a single-line control needs for its text.
int FontLineHeight(const FontDefinition& font);
// How far `text` advances in `font` on one line, in pixels.
int TextAdvance(std::u16string_view text, const FontDefinition& font);
// The size `text` takes when drawn in `font` into a box `width` pixels wide with the kText flags
// `flags` (word wrap, single line); the height counts every line.
Size MeasureText(std::u16string_view text, const FontDefinition& font, int width, unsigned flags);

// The skin picture of that entry name, decoded once and kept; a null Picture when the skin has no
// such picture or it does not decode. The Picture stays valid until the skin's source changes.
// For a `scale` above 1 (device pixels per layout pixel) it is the picture's doubled version
// (ScaledPictureName) when the skin has one, else the picture itself.
Picture FindPicture(std::u16string_view file, double scale = 1.0);
// Has the picture (for that scale) decoded ahead of its first use, where the back end can do that
// in the background (a window asks for its first paint's pictures before it is shown).
void PreparePicture(std::u16string_view file, double scale = 1.0);

// The clipboard's plain text (empty when it holds none), and replacing it.
std::u16string ClipboardText();
void SetClipboardText(std::u16string_view text);

}  // namespace tarvik::kit
