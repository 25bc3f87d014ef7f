#pragma once

#include "kit/geometry.h"

// What a point of a frameless layout window is for: a sizebox edge resizes it, the caption band
// moves it, the rest belongs to the controls. Free of any toolkit: each back end turns the answer
// into its own (Qt's system move and resize, Windows' non-client hit codes).
namespace tarvik::kit {

inline constexpr unsigned kEdgeLeft = 1;
inline constexpr unsigned kEdgeTop = 2;
inline constexpr unsigned kEdgeRight = 4;
inline constexpr unsigned kEdgeBottom = 8;

struct FrameArea {
    enum class Kind { Client, Caption, Border };
    Kind kind = Kind::Client;
    unsigned edges = 0;  // kEdge flags, for Border
};

// The area at (x, y) of a client area of `width` x `height`. `sizeBox` gives the widths of the
// resizing edges (none while the window is maximised: pass `resizable` false); `caption` gives
// the band from the top that moves the window: `caption.bottom` is its height, and its left and
// right keep that many pixels free at the sides. The caller decides whether a control under a
// caption point takes the press itself.
inline FrameArea FrameAreaAt(int width, int height, const Edges& sizeBox, const Edges& caption,
                             int x, int y, bool resizable) {
    FrameArea area;
    if (resizable) {
        if (x < sizeBox.left) area.edges |= kEdgeLeft;
        if (x >= width - sizeBox.right) area.edges |= kEdgeRight;
        if (y < sizeBox.top) area.edges |= kEdgeTop;
        if (y >= height - sizeBox.bottom) area.edges |= kEdgeBottom;
        if (area.edges != 0) {
            area.kind = FrameArea::Kind::Border;
            return area;
        }
    }
    if (x >= caption.left && x < width - caption.right && y >= caption.top && y < caption.bottom) {
        area.kind = FrameArea::Kind::Caption;
    }
    return area;
}

}  // namespace tarvik::kit
