#pragma once

#include <cstdint>
#include <string_view>

#include "kit/font_definition.h"
#include "kit/geometry.h"

// What the kit's controls paint with, free of any toolkit. A back end implements Painter over its
// own drawing surface (QPainter on Qt, GDI+ on Windows); the controls and the picture arithmetic
// (nine pieces, source rectangles) stay the same on both.
namespace tarvik::kit {

// A decoded picture of the back end, as the painter receives it: `handle` is the back end's own
// picture object (a painter only ever sees pictures of its own back end's image cache).
// `width` and `height` are in layout pixels; `ratio` is how many of the picture's own pixels make
// one layout pixel (2 for a picture drawn for doubled screens), so that source rectangles and
// corners keep the values the layouts give them.
struct Picture {
    const void* handle = nullptr;
    int width = 0;
    int height = 0;
    int ratio = 1;

    bool isNull() const { return handle == nullptr || width <= 0 || height <= 0; }
};

// Text placement flags, with the values of the classic text drawing flags.
inline constexpr unsigned kTextLeft = 0x0000;
inline constexpr unsigned kTextHCenter = 0x0001;
inline constexpr unsigned kTextRight = 0x0002;
inline constexpr unsigned kTextTop = 0x0000;
inline constexpr unsigned kTextVCenter = 0x0004;
inline constexpr unsigned kTextBottom = 0x0008;
inline constexpr unsigned kTextWordWrap = 0x0010;
inline constexpr unsigned kTextSingleLine = 0x0020;
inline constexpr unsigned kTextEndEllipsis = 0x8000;

class Painter {
public:
    virtual ~Painter() = default;

    // How many device pixels one layout pixel covers on this painter's surface (1 at 96 DPI,
    // 1.5 at 144 DPI); the controls pick the pictures drawn for it.
    virtual double scale() const { return 1.0; }

    // Saves and restores the clip; pairs nest.
    virtual void save() = 0;
    virtual void restore() = 0;
    // Replaces the clip with `rect`, or narrows the clip to its intersection with `rect`.
    virtual void setClip(const Rect& rect) = 0;
    virtual void intersectClip(const Rect& rect) = 0;

    // Fills `rect` with an ARGB colour (not premultiplied), blended by its alpha.
    virtual void fillRect(const Rect& rect, std::uint32_t argb) = 0;
    // Draws the `source` part of `picture` stretched over `dest`, blended by the picture's alpha.
    virtual void drawPicture(const Rect& dest, const Picture& picture, const Rect& source) = 0;
    // Draws `text` in `box` with the font and the opaque colour `rgb` (its alpha byte ignored),
    // placed by the kText flags.
    virtual void drawText(const Rect& box, std::u16string_view text, const FontDefinition& font,
                          std::uint32_t rgb, unsigned flags) = 0;
    // Strokes a rounded rectangle with an antialiased pen of `penWidth` that lies inside `outer`.
    virtual void strokeRoundedRect(const Rect& outer, int penWidth, int radius,
                                   std::uint32_t argb) = 0;
};

// Fills `rect` with an ARGB colour: opaque for alpha 0xFF, blended with what is below for alpha
// 1 to 0xFE, and nothing at all for alpha 0.
void FillSolid(Painter& painter, const Rect& rect, std::uint32_t argb);

// The colour text is drawn in: the red, green and blue of `argb`, always opaque. Layouts write
// text colours with alpha 00 and mean them to be seen.
constexpr std::uint32_t TextColour(std::uint32_t argb) { return argb | 0xFF000000u; }

// Draws the `source` part of `picture` (the whole picture when `source` is null) into `dest`.
// Without corners the part is stretched over `dest`. With corners it is drawn in nine pieces:
// the four corners unscaled, the edges stretched along their length and the middle both ways.
// Corners wider than the part or the destination are narrowed to fit.
void DrawImage(Painter& painter, const Rect& dest, const Picture& picture, Rect source,
               Edges corner);

}  // namespace tarvik::kit
