#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "kit/timer.h"

// The timers of one window's controls. Each is a small owned timer with its own window-wide
// number; a tick goes to the window as kWmTimer with that number (so the message hook sees it),
// and the window's standard handling hands it back here to reach the control as a Timer event
// with the control's own id.
//
// Main thread only.
namespace tarvik::kit {

class Control;

class ControlTimers {
public:
    // `post` carries a tick (the window-wide number) to the window.
    explicit ControlTimers(std::function<void(std::uintptr_t)> post) : post_(std::move(post)) {}

    // Starts timer `id` of `control`, or restarts it with the new period.
    bool set(Control* control, std::uintptr_t id, std::uint32_t periodMs);
    bool kill(Control* control, std::uintptr_t id);
    // Stops every timer of `control`.
    void forget(const Control* control);
    void clear() { entries_.clear(); }

    // Hands the tick of window-wide number `number` to its control; false when the number is
    // none of these timers (it then belongs to someone else).
    bool deliver(std::uintptr_t number);

    // Window-wide numbers start here, well above the small ids code gives its own window timers.
    static constexpr std::uintptr_t kFirstNumber = 0x4B490000;

private:
    struct Entry {
        Control* control = nullptr;
        std::uintptr_t id = 0;
        std::unique_ptr<Timer> timer;
    };

    std::function<void(std::uintptr_t)> post_;
    std::map<std::uintptr_t, Entry> entries_;  // by window-wide number
    std::uintptr_t next_ = kFirstNumber;
};

}  // namespace tarvik::kit
