#pragma once

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPainter>
#include <QRect>
#include <cstdint>

// The kit's painting primitives.
namespace tarvik::kit {

// Fills `rect` with an ARGB colour: opaque for alpha 0xFF, blended with what is below for alpha
// 1 to 0xFE, and nothing at all for alpha 0.
void FillSolid(QPainter& painter, const QRect& rect, std::uint32_t argb);

// The colour text is drawn in: the red, green and blue of `argb`, always opaque. Layouts write
// text colours with alpha 00 and mean them to be seen.
QColor TextColour(std::uint32_t argb);

// Draws the `source` part of `image` (the whole picture when `source` is null) into `dest`.
// Without corners the part is stretched over `dest`. With corners it is drawn in nine pieces:
// the four corners unscaled, the edges stretched along their length and the middle both ways.
// Corners wider than the part or the destination are narrowed to fit.
void DrawImage(QPainter& painter, const QRect& dest, const QImage& image, QRect source,
               QMargins corner);

}  // namespace tarvik::kit
