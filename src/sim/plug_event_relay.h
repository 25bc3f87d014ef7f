#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/descriptor_watcher.h"

// Carries the simulated adapter's plug changes to the main thread. A change may happen on any
// thread (an "unplug" fault pulls the adapter out on its own thread); push() queues it and wakes
// the main thread's event loop through an eventfd (on Windows an event) that the descriptor
// watcher watches, and the
// main thread hands the changes on one by one, in the order they happened.
namespace tarvik::sim {

struct PlugEvent {
    bool plugged = false;
    std::chrono::steady_clock::time_point time;
    // 1 for the first change pushed, then counting up.
    std::uint64_t serial = 0;
};

class PlugEventRelay {
  public:
    using Handler = std::function<void(const PlugEvent&)>;

    // `handler` runs on the main thread for each change.
    PlugEventRelay(DescriptorWatcher& watcher, Handler handler);
    ~PlugEventRelay();
    PlugEventRelay(const PlugEventRelay&) = delete;
    PlugEventRelay& operator=(const PlugEventRelay&) = delete;

    // Makes the wake-up and has it watched. Returns 0 or the system's error code. Main thread.
    std::int32_t start();

    // Queues a change. Any thread; never waits for the main thread.
    void push(bool plugged);

    // The serial of the latest change pushed so far, 0 before any. Any thread.
    std::uint64_t lastSerial() const;

    // Hands every queued change to the handler. What the watcher calls; main thread.
    void deliverPending();

  private:
    void wake();
    void resetWake();

    DescriptorWatcher& watcher_;
    Handler handler_;
    // The wake-up the watcher watches: an eventfd on Linux, an event on Windows (sim/linux,
    // sim/win).
    Watchable wake_ = kNoWatchable;

    mutable std::mutex mutex_;
    std::deque<PlugEvent> queue_;
    std::uint64_t lastSerial_ = 0;
};

}  // namespace tarvik::sim
