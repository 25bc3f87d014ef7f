#pragma once

#include <QPoint>
#include <QRect>
#include <Qt>

#include "kit/frame_area.h"

class QWidget;

// Moving and resizing a frameless window of the Qt back end by its caption band and its sizebox
// edges (what LayoutWindow::hitTest() says a point is for).
//
// The window manager does it where there is one (QWindow::startSystemMove / startSystemResize).
// Those return false with no window manager (bare Xvfb) or on the offscreen platform; then the kit
// moves or resizes the window itself from the mouse moves that follow the press, keeping the
// window's minimum size.
namespace tarvik::kit {

// Qt's edges for kEdge flags.
Qt::Edges QtEdges(unsigned edges);

class FrameDrag {
public:
    // Starts moving (caption) or resizing (border) `window` for a left press at `global`.
    // Returns false for a client hit: the press belongs to the controls.
    bool begin(QWidget* window, const FrameArea& hit, QPoint global);
    // Follows the pointer while the kit drags by itself; returns whether a drag is going on.
    bool follow(QWidget* window, QPoint global);
    // Ends a drag; returns whether one was going on.
    bool end();
    bool active() const { return mode_ != Mode::None; }

    // The cursor shape that shows what a press at the hit would do.
    static Qt::CursorShape cursorFor(const FrameArea& hit);

private:
    enum class Mode { None, Move, Resize };
    Mode mode_ = Mode::None;
    Qt::Edges edges_;
    QPoint pressGlobal_;
    QRect startGeometry_;
};

}  // namespace tarvik::kit
