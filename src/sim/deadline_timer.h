#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/descriptor_watcher.h"

// A one-shot timer on the main thread's event loop: a timerfd on the monotonic clock, watched by
// the descriptor watcher. The callback runs when the loop next looks after the deadline, never
// from inside armAt().
namespace tarvik::sim {

class DeadlineTimer {
  public:
    using Clock = std::chrono::steady_clock;

    DeadlineTimer(DescriptorWatcher& watcher, std::function<void()> onExpired);
    ~DeadlineTimer();
    DeadlineTimer(const DeadlineTimer&) = delete;
    DeadlineTimer& operator=(const DeadlineTimer&) = delete;

    // Makes the timerfd and has it watched. Returns 0 or an errno value. Main thread.
    std::int32_t start();

    // Fires once at `deadline` (at once when it has passed), replacing any earlier deadline.
    void armAt(Clock::time_point deadline);
    void disarm();

  private:
    void expired();

    DescriptorWatcher& watcher_;
    std::function<void()> onExpired_;
    int fd_ = -1;
};

}  // namespace tarvik::sim
