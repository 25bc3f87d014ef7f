#include "kit/horizontal_layout.h"

#include <algorithm>

#include "kit/control_registry.h"
#include "kit/linear_placement.h"

namespace tarvik::kit {
namespace {

[[maybe_unused]] const bool registered =
    RegisterControlElement(u"HorizontalLayout", []() -> std::unique_ptr<Control> {
        return std::make_unique<HorizontalLayout>();
    });

}  // namespace

std::u16string HorizontalLayout::className() const { return u"HorizontalLayout"; }

void* HorizontalLayout::getInterface(std::u16string_view name) {
    return name == u"HorizontalLayout" ? this : Container::getInterface(name);
}

void HorizontalLayout::layoutChildren(const Rect& inner) {
    std::vector<Control*> shown;
    for (const auto& child : children()) {
        if (child->isVisible()) shown.push_back(child.get());
    }

    // Pass 1: the width each child asks for; 0 makes it free.
    std::vector<int> asked;
    for (Control* child : shown) asked.push_back(child->estimateSize(inner.size()).width);

    // Pass 2: free children share the width that is left.
    const std::vector<int> widths = ShareLength(asked, inner.width, childPadding());

    // Pass 3: left to right at the top of the row; a child without a fixed height gets the
    // full height.
    long long x = inner.x;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const int height =
            shown[i]->fixedHeight() > 0 ? shown[i]->fixedHeight() : std::max(inner.height, 0);
        const int left = static_cast<int>(std::clamp<long long>(x, -kMaxExtent * 8LL, kMaxExtent * 8LL));
        shown[i]->setPos(Rect{left, inner.y, widths[i], height});
        x += static_cast<long long>(widths[i]) + childPadding();
    }
}

}  // namespace tarvik::kit
