#include "kit/drawing.h"

#include <algorithm>

namespace tarvik::kit {

void FillSolid(QPainter& painter, const QRect& rect, std::uint32_t argb) {
    if ((argb >> 24) == 0 || rect.isEmpty()) return;
    painter.fillRect(rect, QColor::fromRgba(argb));
}

QColor TextColour(std::uint32_t argb) { return QColor::fromRgb(argb | 0xFF000000u); }

namespace {

// Narrows a pair of opposite edge widths so that together they fit in `length`.
void FitEdges(int& first, int& second, int length) {
    first = std::clamp(first, 0, std::max(length, 0));
    second = std::clamp(second, 0, std::max(length - first, 0));
}

void DrawPiece(QPainter& painter, const QRect& dest, const QImage& image, const QRect& source) {
    if (dest.isEmpty() || source.isEmpty()) return;
    painter.drawImage(dest, image, source);
}

}  // namespace

void DrawImage(QPainter& painter, const QRect& dest, const QImage& image, QRect source,
               QMargins corner) {
    if (image.isNull() || dest.isEmpty()) return;
    source = source.isNull() ? image.rect() : source.intersected(image.rect());
    if (source.isEmpty()) return;
    if (corner.isNull()) {
        painter.drawImage(dest, image, source);
        return;
    }

    // Corners must fit both the picture's part and the box, or the pieces would overlap.
    int l = corner.left(), r = corner.right(), t = corner.top(), b = corner.bottom();
    FitEdges(l, r, std::min(source.width(), dest.width()));
    FitEdges(t, b, std::min(source.height(), dest.height()));

    // Column and row boundaries of the nine pieces, in the picture and in the box.
    const int sx[4] = {source.left(), source.left() + l, source.right() + 1 - r, source.right() + 1};
    const int sy[4] = {source.top(), source.top() + t, source.bottom() + 1 - b, source.bottom() + 1};
    const int dx[4] = {dest.left(), dest.left() + l, dest.right() + 1 - r, dest.right() + 1};
    const int dy[4] = {dest.top(), dest.top() + t, dest.bottom() + 1 - b, dest.bottom() + 1};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRect from(QPoint(sx[col], sy[row]), QPoint(sx[col + 1] - 1, sy[row + 1] - 1));
            const QRect to(QPoint(dx[col], dy[row]), QPoint(dx[col + 1] - 1, dy[row + 1] - 1));
            DrawPiece(painter, to, image, from);
        }
    }
}

}  // namespace tarvik::kit
