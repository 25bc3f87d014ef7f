#pragma once

#include <algorithm>

// Plain geometry of the kit's core, free of any toolkit: points, sizes, a rectangle by its
// top-left corner and its size, and four edge widths. Coordinates are client pixels, y down.
namespace tarvik::kit {

struct Point {
    int x = 0;
    int y = 0;

    friend Point operator+(Point a, Point b) { return Point{a.x + b.x, a.y + b.y}; }
    friend Point operator-(Point a, Point b) { return Point{a.x - b.x, a.y - b.y}; }
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width = 0;
    int height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const Size&, const Size&) = default;
};

struct Edges {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool isNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }

    friend bool operator==(const Edges&, const Edges&) = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    static Rect At(Point topLeft, Size size) { return Rect{topLeft.x, topLeft.y, size.width, size.height}; }

    bool isEmpty() const { return width <= 0 || height <= 0; }
    // A rectangle of no size at all, which picture descriptions use for "the whole picture".
    bool isNull() const { return width == 0 && height == 0; }
    // One past the last column and row.
    int endX() const { return x + width; }
    int endY() const { return y + height; }
    Point topLeft() const { return Point{x, y}; }
    Size size() const { return Size{width, height}; }

    bool contains(Point p) const { return p.x >= x && p.x < endX() && p.y >= y && p.y < endY(); }

    Rect translated(int dx, int dy) const { return Rect{x + dx, y + dy, width, height}; }
    // The rectangle with `edges` taken off its sides (it may come out empty or negative in size,
    // which isEmpty() tells).
    Rect shrunk(const Edges& edges) const {
        return Rect{x + edges.left, y + edges.top, width - edges.left - edges.right,
                    height - edges.top - edges.bottom};
    }

    Rect intersected(const Rect& other) const {
        const int left = std::max(x, other.x), top = std::max(y, other.y);
        const int endx = std::min(endX(), other.endX()), endy = std::min(endY(), other.endY());
        if (endx <= left || endy <= top) return Rect{};
        return Rect{left, top, endx - left, endy - top};
    }
    bool intersects(const Rect& other) const { return !intersected(other).isEmpty(); }
    // The smallest rectangle holding both; an empty one adds nothing.
    Rect united(const Rect& other) const {
        if (other.isEmpty()) return *this;
        if (isEmpty()) return other;
        const int left = std::min(x, other.x), top = std::min(y, other.y);
        return Rect{left, top, std::max(endX(), other.endX()) - left,
                    std::max(endY(), other.endY()) - top};
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace tarvik::kit
