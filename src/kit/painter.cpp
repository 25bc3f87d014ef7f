#include <algorithm>

#include "kit/painter.h"

namespace tarvik::kit {

void FillSolid(Painter& painter, const Rect& rect, std::uint32_t argb) {
    if ((argb >> 24) == 0 || rect.isEmpty()) return;
    painter.fillRect(rect, argb);
}

namespace {

// Narrows a pair of opposite edge widths so that together they fit in `length`.
void FitEdges(int& first, int& second, int length) {
    first = std::clamp(first, 0, std::max(length, 0));
    second = std::clamp(second, 0, std::max(length - first, 0));
}

}  // namespace

void DrawImage(Painter& painter, const Rect& dest, const Picture& picture, Rect source,
               Edges corner) {
    if (picture.isNull() || dest.isEmpty()) return;
    const Rect whole{0, 0, picture.width, picture.height};
    source = source.isNull() ? whole : source.intersected(whole);
    if (source.isEmpty()) return;
    if (corner.isNull()) {
        painter.drawPicture(dest, picture, source);
        return;
    }

    // Corners must fit both the picture's part and the box, or the pieces would overlap.
    int l = corner.left, r = corner.right, t = corner.top, b = corner.bottom;
    FitEdges(l, r, std::min(source.width, dest.width));
    FitEdges(t, b, std::min(source.height, dest.height));

    // Column and row boundaries of the nine pieces, in the picture and in the box.
    const int sx[4] = {source.x, source.x + l, source.endX() - r, source.endX()};
    const int sy[4] = {source.y, source.y + t, source.endY() - b, source.endY()};
    const int dx[4] = {dest.x, dest.x + l, dest.endX() - r, dest.endX()};
    const int dy[4] = {dest.y, dest.y + t, dest.endY() - b, dest.endY()};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const Rect from{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
            const Rect to{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
            if (!to.isEmpty() && !from.isEmpty()) painter.drawPicture(to, picture, from);
        }
    }
}

}  // namespace tarvik::kit
