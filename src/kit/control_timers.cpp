/*
 * Runs one timer per pair of control and id, stored under a window-wide number. A tick posts just
 * that number, and deliver() looks it up again when it arrives. A tick still waiting after kill()
 * or forget() therefore finds no entry and never touches the control.
 */
#include "kit/control_timers.h"

#include "kit/control.h"

namespace tarvik::kit {

bool ControlTimers::set(Control* control, std::uintptr_t id, std::uint32_t periodMs) {
    // A period of 0 is refused and leaves a timer already running under this id as it was.
    if (control == nullptr || periodMs == 0) return false;
    for (auto& [number, entry] : entries_) {
        if (entry.control == control && entry.id == id) {
            entry.timer->start(std::chrono::milliseconds(periodMs));
            return true;
        }
    }
    // Numbers are not reused, so a late tick of a killed timer cannot reach a newer one.
    const std::uintptr_t number = next_++;
    Entry entry;
    entry.control = control;
    entry.id = id;
    entry.timer = std::make_unique<Timer>([this, number] { post_(number); });
    entry.timer->start(std::chrono::milliseconds(periodMs));
    entries_.emplace(number, std::move(entry));
    return true;
}

bool ControlTimers::kill(Control* control, std::uintptr_t id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->second.control == control && it->second.id == id) {
            entries_.erase(it);
            return true;
        }
    }
    return false;
}

void ControlTimers::forget(const Control* control) {
    std::erase_if(entries_, [control](const auto& item) { return item.second.control == control; });
}

bool ControlTimers::deliver(std::uintptr_t number) {
    const auto it = entries_.find(number);
    if (it == entries_.end()) return false;
    // The control may kill this timer while it handles the tick; nothing of the entry is used
    // after the event.
    Control* control = it->second.control;
    Event event;
    event.type = EventType::Timer;
    event.sender = control;
    event.wParam = it->second.id;
    control->doEvent(event);
    return true;
}

}  // namespace tarvik::kit
