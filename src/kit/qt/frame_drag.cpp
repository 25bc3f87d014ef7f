/*
 * Turns a press on a window's frame into a move or resize, which the window system carries out if
 * it accepts. Otherwise begin() records the mode, the press point and the starting geometry, and
 * follow() works out each new geometry from them until end() clears the mode.
 */
#include "kit/qt/frame_drag.h"

#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace tarvik::kit {

Qt::Edges QtEdges(unsigned edges) {
    Qt::Edges qt;
    if (edges & kEdgeLeft) qt |= Qt::LeftEdge;
    if (edges & kEdgeRight) qt |= Qt::RightEdge;
    if (edges & kEdgeTop) qt |= Qt::TopEdge;
    if (edges & kEdgeBottom) qt |= Qt::BottomEdge;
    return qt;
}

bool FrameDrag::begin(QWidget* window, const FrameArea& hit, QPoint global) {
    if (hit.kind == FrameArea::Kind::Client) return false;
    QWindow* native = window->windowHandle();
    if (hit.kind == FrameArea::Kind::Caption) {
        // Returning before mode_ is set keeps follow() from moving the window as well.
        if (native != nullptr && native->startSystemMove()) return true;
        mode_ = Mode::Move;
    } else {
        if (native != nullptr && native->startSystemResize(QtEdges(hit.edges))) return true;
        mode_ = Mode::Resize;
        edges_ = QtEdges(hit.edges);
    }
    pressGlobal_ = global;
    startGeometry_ = window->geometry();
    return true;
}

bool FrameDrag::follow(QWidget* window, QPoint global) {
    if (mode_ == Mode::None) return false;
    // Measured from the press, not the last move, so the edge meets the pointer again after being
    // held at the minimum size.
    const QPoint d = global - pressGlobal_;
    if (mode_ == Mode::Move) {
        window->move(startGeometry_.topLeft() + d);
        return true;
    }
    // Each dragged edge follows the pointer, but never so far that the window gets smaller than
    // its minimum size; the opposite edge stays put.
    const QSize least = window->minimumSize().expandedTo(QSize(1, 1));
    QRect g = startGeometry_;
    // QRect's right() is left + width - 1, hence the ones here. With left 100, width 200 and a
    // minimum of 150, right() is 299 and left stops at 299 + 1 - 150 = 150.
    if (edges_ & Qt::LeftEdge) g.setLeft(std::min(g.left() + d.x(), g.right() + 1 - least.width()));
    if (edges_ & Qt::RightEdge) g.setRight(std::max(g.right() + d.x(), g.left() - 1 + least.width()));
    if (edges_ & Qt::TopEdge) g.setTop(std::min(g.top() + d.y(), g.bottom() + 1 - least.height()));
    if (edges_ & Qt::BottomEdge) {
        g.setBottom(std::max(g.bottom() + d.y(), g.top() - 1 + least.height()));
    }
    window->setGeometry(g);
    return true;
}

bool FrameDrag::end() {
    const bool was = active();
    mode_ = Mode::None;
    return was;
}

Qt::CursorShape FrameDrag::cursorFor(const FrameArea& hit) {
    if (hit.kind != FrameArea::Kind::Border) return Qt::ArrowCursor;
    const bool left = hit.edges & kEdgeLeft, right = hit.edges & kEdgeRight;
    const bool top = hit.edges & kEdgeTop, bottom = hit.edges & kEdgeBottom;
    // Corners are tested before single edges, since a corner hit has both flags set.
    if ((left && top) || (right && bottom)) return Qt::SizeFDiagCursor;
    if ((right && top) || (left && bottom)) return Qt::SizeBDiagCursor;
    if (left || right) return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

}  // namespace tarvik::kit
