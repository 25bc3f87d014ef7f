#pragma once

#include <memory>

#include "kit/container.h"
#include "kit/scroll_bar.h"

// Lays its visible children out as tiles in a number of equal columns, row after row, and
// scrolls vertically when the rows are taller than the view. With "vscrollbar" set it shows a
// vertical scroll bar styled by the window's "VScrollBar" default while there is anything to
// scroll; the wheel scrolls by lines.
namespace tarvik::kit {

class TileLayout : public Container, public ScrollOwner {
public:
    TileLayout();
    ~TileLayout() override;

    std::u16string className() const override;
    void* getInterface(std::u16string_view name) override;
    bool setAttribute(std::u16string_view name, std::u16string_view value) override;

    int columns() const { return columns_; }
    void setColumns(int columns);

    // ---- Vertical scrolling. The range is how far the content can scroll (0 when it fits).
    Point scrollPos() const { return Point{0, scrollY_}; }
    Size scrollRange() const { return Size{0, rangeY_}; }
    virtual void setScrollPos(Point position);
    void scrollTo(int position) override { setScrollPos(Point{0, position}); }
    int lineSize() const;
    void lineUp();
    void lineDown();
    void pageUp();
    void pageDown();

    ScrollBar* verticalScrollBar() const { return scrollBar_.get(); }
    void enableVerticalScrollBar(bool enable);

    void paint(Painter& painter, const Rect& dirty) override;
    void attach(LayoutWindow* window, Control* parent) override;
    Control* findControlAt(Point point) override;

protected:
    void layoutChildren(const Rect& inner) override;
    void onWheel(Event& event) override;
    // Tiles show only inside the view: the inner area less the scroll bar.
    void paintChildren(Painter& painter, const Rect& dirty) override;

private:
    // Places the tiles in a view `width` wide; returns the content's height.
    int placeTiles(const Rect& view);
    void applyScrollBarStyle();

    int columns_ = 1;
    int scrollY_ = 0;
    int rangeY_ = 0;
    Rect view_;
    std::unique_ptr<ScrollBar> scrollBar_;
};

}  // namespace tarvik::kit
