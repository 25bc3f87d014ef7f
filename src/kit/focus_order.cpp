#include "kit/focus_order.h"

#include <algorithm>
#include <vector>

#include "kit/container.h"

namespace tarvik::kit {
namespace {

// The first and last pixel column (or row) a box covers along one axis: start to start + length
// - 1, and for a negative length the box laid the other way, start + length to start - 1. A box
// of length 0 spans from its start to the column before, so it still counts as touching what
// lies on both sides of its edge.
struct Span {
    long long first;
    long long last;
};
Span SpanOf(int start, int length) {
    const long long from = start;
    return length < 0 ? Span{from + length, from - 1} : Span{from, from + length - 1};
}

// Whether a button's box touches the caption band. A box squeezed to no width or height by its
// layout still counts where it lies (only a box of no size at all touches nothing), so such a
// button inside the band stays out of the Tab order like the band's other buttons.
bool Touches(const Rect& box, const Rect& band) {
    if (box.isNull() || band.isNull()) return false;
    const auto overlap = [](Span a, Span b) { return a.first <= b.last && b.first <= a.last; };
    return overlap(SpanOf(box.x, box.width), SpanOf(band.x, band.width)) &&
           overlap(SpanOf(box.y, box.height), SpanOf(band.y, band.height));
}

void CollectStops(Control* control, const Rect& captionBand, std::vector<Control*>& stops) {
    if (control == nullptr || !control->isVisible()) return;
    if (control->getInterface(u"Button") != nullptr) {
        if (control->isEnabled() && !Touches(control->pos(), captionBand)) stops.push_back(control);
        return;
    }
    if (auto* container = control->interfaceAs<Container>(u"Container")) {
        for (int i = 0; i < container->count(); ++i) {
            CollectStops(container->itemAt(i), captionBand, stops);
        }
    }
}

}  // namespace

Control* NextTabStop(Control* root, const Rect& captionBand, const Control* from, bool forward) {
    std::vector<Control*> stops;
    CollectStops(root, captionBand, stops);
    if (stops.empty()) return nullptr;
    const auto at = std::find(stops.begin(), stops.end(), from);
    if (at == stops.end()) return forward ? stops.front() : stops.back();
    const auto index = static_cast<std::size_t>(at - stops.begin());
    const std::size_t count = stops.size();
    return stops[forward ? (index + 1) % count : (index + count - 1) % count];
}

bool IsTabStop(Control* root, const Rect& captionBand, const Control* control) {
    std::vector<Control*> stops;
    CollectStops(root, captionBand, stops);
    return control != nullptr && std::find(stops.begin(), stops.end(), control) != stops.end();
}

}  // namespace tarvik::kit
