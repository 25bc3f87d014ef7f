/*
 * Places visible children in rows of equal columns and scrolls them by shifting their positions.
 * layoutChildren runs placeTiles up to three times and leaves view_, rangeY_ and scrollY_ for
 * painting and scrolling to use. The scroll bar is held apart from children(), so attach, paint
 * and findControlAt each have to deal with it. The range is worked out without a bar too, so the
 * wheel scrolls either way.
 */
#include "kit/tile_layout.h"

#include <algorithm>
#include <cstdint>

#include "kit/attribute_table.h"
#include "kit/backend.h"
#include "kit/control_registry.h"
#include "kit/layout_window.h"
#include "kit/notation.h"

namespace tarvik::kit {
namespace {

[[maybe_unused]] const bool registered =
    RegisterControlElement(u"TileLayout", []() -> std::unique_ptr<Control> {
        return std::make_unique<TileLayout>();
    });

constexpr int kMaxColumns = 4096;

}  // namespace

TileLayout::TileLayout() = default;
TileLayout::~TileLayout() = default;

std::u16string TileLayout::className() const { return u"TileLayout"; }

void* TileLayout::getInterface(std::u16string_view name) {
    // The pointer is a TileLayout* and must be cast back to just that: with two base classes,
    // another type could land on the wrong part of the object.
    return name == u"TileLayout" ? this : Container::getInterface(name);
}

bool TileLayout::setAttribute(std::u16string_view name, std::u16string_view value) {
    static const AttributeTable<TileLayout> table{
        {u"columns", [](TileLayout& c, std::u16string_view v) { c.setColumns(ReadInt(v)); }},
        {u"vscrollbar",
         [](TileLayout& c, std::u16string_view v) { c.enableVerticalScrollBar(ReadBool(v)); }},
    };
    return table.apply(*this, name, value) || Container::setAttribute(name, value);
}

void TileLayout::setColumns(int columns) {
    // At least 1, because placeTiles divides by columns_ and steps its row loop by it.
    columns_ = std::clamp(columns, 1, kMaxColumns);
    needLayout();
}

void TileLayout::enableVerticalScrollBar(bool enable) {
    if (enable == (scrollBar_ != nullptr)) return;
    if (enable) {
        scrollBar_ = std::make_unique<ScrollBar>();
        scrollBar_->setOwner(this);
        // The window may still be null here. The style is then skipped, and attach applies it once
        // there is a window.
        scrollBar_->attach(window(), this);
        applyScrollBarStyle();
    } else {
        scrollBar_.reset();
    }
    needLayout();
}

void TileLayout::applyScrollBarStyle() {
    if (scrollBar_ == nullptr || window() == nullptr) return;
    scrollBar_->applyAttributeList(window()->defaultAttributes(u"VScrollBar"));
}

void TileLayout::attach(LayoutWindow* window, Control* parent) {
    Container::attach(window, parent);
    if (scrollBar_ != nullptr) {
        scrollBar_->attach(window, this);
        applyScrollBarStyle();
    }
}

// Places every visible child for the current scrollY_ and returns the height of all rows, which
// does not depend on scrollY_.
int TileLayout::placeTiles(const Rect& view) {
    std::vector<Control*> shown;
    for (const auto& child : children()) {
        if (child->isVisible()) shown.push_back(child.get());
    }
    // Columns of equal width with the child padding between them; the last takes the remainder.
    const int padding = childPadding();
    // 64-bit, as the padding times up to 4095 gaps may not fit an int. A view 101 wide with 3
    // columns and padding 5 has 91 usable: columns of 30, 30 and 31 at x 0, 35 and 70.
    const std::int64_t usable = std::max<std::int64_t>(
        0, std::int64_t{view.width} - std::int64_t{padding} * (columns_ - 1));
    const int columnWidth = static_cast<int>(usable / columns_);
    const int lastWidth = static_cast<int>(usable - std::int64_t{columnWidth} * (columns_ - 1));

    std::int64_t top = 0;
    for (std::size_t first = 0; first < shown.size(); first += static_cast<std::size_t>(columns_)) {
        const std::size_t end = std::min(shown.size(), first + static_cast<std::size_t>(columns_));
        // A row is as tall as its tallest child asks; a row where none asks is square.
        int rowHeight = 0;
        for (std::size_t i = first; i < end; ++i) {
            // The last column is measured at columnWidth as well; it is never narrower than that.
            rowHeight = std::max(rowHeight, shown[i]->estimateSize(Size{columnWidth, 0}).height);
        }
        if (rowHeight == 0) rowHeight = columnWidth;
        for (std::size_t i = first; i < end; ++i) {
            const int column = static_cast<int>(i - first);
            const int x = view.x + column * (columnWidth + padding);
            const int width = column == columns_ - 1 ? lastWidth : columnWidth;
            // The outer top counts from the start of the content; the inner one below is the
            // tile's scrolled position and hides it only inside this loop.
            const std::int64_t y = view.y + top - scrollY_;
            const int top = static_cast<int>(
                std::clamp<std::int64_t>(y, -kMaxExtent * 64LL, kMaxExtent * 64LL));
            shown[i]->setPos(Rect{x, top, width, rowHeight});
        }
        top = std::min<std::int64_t>(top + rowHeight + padding, kMaxExtent * 32LL);
    }
    // The padding after the last row does not count: two rows of 40 with padding 5 give 85, not
    // 90.
    if (top > 0) top -= padding;
    return static_cast<int>(std::max<std::int64_t>(top, 0));
}

void TileLayout::layoutChildren(const Rect& inner) {
    // Pass 1: the tiles in the whole inner area, to see whether they overflow it.
    Rect view = inner;
    int content = placeTiles(view);
    // Pass 2: a scroll bar takes its width from the right edge when there is anything to scroll,
    // and the tiles are placed again in what is left.
    const bool scrolls = scrollBar_ != nullptr && content > view.height;
    if (scrolls) {
        // At least 1 wide, unless the view itself has no width, and never wider than the view.
        const int barWidth =
            std::min(std::max(scrollBar_->fixedWidth(), 1), std::max(view.width, 0));
        view.width -= barWidth;
        content = placeTiles(view);
    }
    view_ = view;
    // Pass 3: the range, and a position held inside it.
    rangeY_ = std::max(content - view.height, 0);
    // The tiles were placed with the old position and must move: at 300 with the range now 120,
    // they stand 180 too high.
    if (scrollY_ > rangeY_) {
        scrollY_ = rangeY_;
        placeTiles(view);
    }
    if (scrollBar_ != nullptr) {
        scrollBar_->setVisible(scrolls);
        scrollBar_->setRange(rangeY_);
        scrollBar_->setScrollPos(scrollY_);
        if (scrolls) {
            scrollBar_->setPos(
                Rect{view.endX(), inner.y, inner.endX() - view.endX(), inner.height});
        }
    }
}

void TileLayout::setScrollPos(Point position) {
    // The range is the one from the last layout. Before the first layout it is 0, so any position
    // becomes 0.
    const int y = std::clamp(position.y, 0, rangeY_);
    if (y == scrollY_) return;
    scrollY_ = y;
    layoutChildren(innerRect());
    invalidate();
}

int TileLayout::lineSize() const {
    // One line of the window's default font and a little more.
    const FontList& fonts = window() != nullptr ? window()->fonts() : FontList::Empty();
    return FontLineHeight(fonts.definition(-1)) + 8;
}

void TileLayout::lineUp() { setScrollPos(Point{0, scrollY_ - lineSize()}); }
void TileLayout::lineDown() { setScrollPos(Point{0, scrollY_ + lineSize()}); }
void TileLayout::pageUp() { setScrollPos(Point{0, scrollY_ - std::max(innerRect().height, 1)}); }
void TileLayout::pageDown() { setScrollPos(Point{0, scrollY_ + std::max(innerRect().height, 1)}); }

void TileLayout::onWheel(Event& event) {
    // With nothing to scroll, the event is left to the base class.
    if (rangeY_ == 0) {
        Container::onWheel(event);
        return;
    }
    if (event.wParam == 0) lineUp();
    else lineDown();
}

void TileLayout::paintChildren(Painter& painter, const Rect& dirty) {
    Container::paintChildren(painter, dirty.intersected(view_));
}

void TileLayout::paint(Painter& painter, const Rect& dirty) {
    Container::paint(painter, dirty);
    // Painted here and not in paintChildren, whose clip to view_ leaves out the strip the bar
    // stands in.
    if (scrollBar_ != nullptr && scrollBar_->isVisible()) {
        scrollBar_->paint(painter, pos().intersected(dirty));
    }
}

Control* TileLayout::findControlAt(Point point) {
    if (!isVisible() || !pos().contains(point)) return nullptr;
    // The bar is asked first, since Container does not know of it.
    if (scrollBar_ != nullptr) {
        if (Control* bar = scrollBar_->findControlAt(point)) return bar;
    }
    return Container::findControlAt(point);
}

}  // namespace tarvik::kit
