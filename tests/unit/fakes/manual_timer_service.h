#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/timers.h"

// Window timers on a clock that moves only when the test says so. Timers fire from advance(), on
// the calling thread, in time order, each with its period after the previous firing, exactly as
// often as a real timer would in that time.
namespace tarvik {

class ManualTimerService : public TimerService {
public:
    struct Call {
        enum Kind { Set, Kill } kind;
        WindowHandle window;
        std::uintptr_t id;
        friend bool operator==(const Call&, const Call&) = default;
    };

    // A period of 0 is refused.
    bool setTimer(WindowHandle window, std::uintptr_t id, std::uint32_t periodMs,
                  TimerProc proc) override;
    bool killTimer(WindowHandle window, std::uintptr_t id) override;

    // Moves the clock on by `ms`, firing every timer that falls due meanwhile. Callbacks may set
    // and kill timers.
    void advance(std::uint32_t ms);

    bool isRunning(WindowHandle window, std::uintptr_t id) const;
    std::uint64_t now() const { return now_; }
    // Every setTimer and killTimer call, in order.
    const std::vector<Call>& calls() const { return calls_; }

private:
    struct Timer {
        std::uint32_t periodMs = 0;
        std::uint64_t due = 0;
        TimerProc proc = nullptr;
    };

    std::uint64_t now_ = 0;
    std::map<std::pair<WindowHandle, std::uintptr_t>, Timer> timers_;
    std::vector<Call> calls_;
};

}  // namespace tarvik
