#include "kit/vertical_layout.h"

#include <algorithm>

#include "kit/control_registry.h"
#include "kit/linear_placement.h"

namespace tarvik::kit {
namespace {

[[maybe_unused]] const bool registered =
    RegisterControlElement(u"VerticalLayout", []() -> std::unique_ptr<Control> {
        return std::make_unique<VerticalLayout>();
    });

}  // namespace

std::u16string VerticalLayout::className() const { return u"VerticalLayout"; }

void* VerticalLayout::getInterface(std::u16string_view name) {
    return name == u"VerticalLayout" ? this : Container::getInterface(name);
}

void VerticalLayout::layoutChildren(const Rect& inner) {
    std::vector<Control*> shown;
    for (const auto& child : children()) {
        if (child->isVisible()) shown.push_back(child.get());
    }

    // Pass 1: each child's width (its own, or the full inner width, and never more than the inner
    // width: a window held to a small screen keeps its texts inside it) and the height it asks
    // for at that width; a label asks for a line, a text for its wrapped lines, others for their
    // fixed height or nothing.
    std::vector<int> widths, asked;
    const int innerWidth = std::max(inner.width, 0);
    for (Control* child : shown) {
        const Size wish = child->estimateSize(inner.size());
        const int width = wish.width > 0 ? std::min(wish.width, innerWidth) : innerWidth;
        widths.push_back(width);
        asked.push_back(child->estimateSize(Size{width, inner.height}).height);
    }

    // Pass 2: free children share the height that is left.
    const std::vector<int> heights = ShareLength(asked, inner.height, childPadding());

    // Pass 3: top to bottom from the inner top-left corner.
    long long y = inner.y;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const int top = static_cast<int>(std::clamp<long long>(y, -kMaxExtent * 8LL, kMaxExtent * 8LL));
        shown[i]->setPos(Rect{inner.x, top, widths[i], heights[i]});
        y += static_cast<long long>(heights[i]) + childPadding();
    }
}

}  // namespace tarvik::kit
