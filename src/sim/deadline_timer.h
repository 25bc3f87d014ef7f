#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/descriptor_watcher.h"

// A one-shot timer on the main thread's event loop: a timerfd on the monotonic clock (on Windows a
// waitable timer), watched by the descriptor watcher. The callback runs when the loop next looks after the deadline, never
// from inside armAt().
namespace tarvik::sim {

class DeadlineTimer {
  public:
    using Clock = std::chrono::steady_clock;

    DeadlineTimer(DescriptorWatcher& watcher, std::function<void()> onExpired);
    ~DeadlineTimer();
    DeadlineTimer(const DeadlineTimer&) = delete;
    DeadlineTimer& operator=(const DeadlineTimer&) = delete;

    // Makes the timer and has it watched. Returns 0 or the system's error code. Main thread.
    std::int32_t start();

    // Fires once at `deadline` (at once when it has passed), replacing any earlier deadline.
    void armAt(Clock::time_point deadline);
    void disarm();

  private:
    void expired();

    DescriptorWatcher& watcher_;
    std::function<void()> onExpired_;
    // The system's timer and what goes with it (sim/linux, sim/win).
    struct Native;
    std::unique_ptr<Native> native_;
};

}  // namespace tarvik::sim
