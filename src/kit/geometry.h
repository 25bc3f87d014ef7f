#pragma once

#include <algorithm>

// Plain geometry of the kit's core, free of any toolkit: a rectangle by its top-left corner and
// its size, and four edge widths.
namespace tarvik::kit {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    // A rectangle of no size at all, which picture descriptions use for "the whole picture".
    bool isNull() const { return width == 0 && height == 0; }
    // One past the last column and row.
    int endX() const { return x + width; }
    int endY() const { return y + height; }

    Rect intersected(const Rect& other) const {
        const int left = std::max(x, other.x), top = std::max(y, other.y);
        const int endx = std::min(endX(), other.endX()), endy = std::min(endY(), other.endY());
        if (endx <= left || endy <= top) return Rect{};
        return Rect{left, top, endx - left, endy - top};
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Edges {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool isNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }

    friend bool operator==(const Edges&, const Edges&) = default;
};

}  // namespace tarvik::kit
