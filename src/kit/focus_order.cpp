#include "kit/focus_order.h"

#include <algorithm>
#include <vector>

#include "kit/container.h"

namespace tarvik::kit {
namespace {

void CollectStops(Control* control, const Rect& captionBand, std::vector<Control*>& stops) {
    if (control == nullptr || !control->isVisible()) return;
    if (control->getInterface(u"Button") != nullptr) {
        if (control->isEnabled() && !control->pos().intersects(captionBand)) stops.push_back(control);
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

}  // namespace tarvik::kit
