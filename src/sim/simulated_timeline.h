#pragma once

#include <chrono>
#include <map>
#include <optional>

#include "platform/descriptor_watcher.h"
#include "sim/deadline_timer.h"
#include "sim/plug_event_relay.h"
#include "sim/scenario.h"
#include "sim/simulated_adapter.h"

// When the simulated program's adapter is plugged in and pulled out, on the main thread:
//
// - the first plug-in comes plug_in_after_ms after the main loop first runs (when it is not
//   present from the start);
// - unplug_after_ms after the first plug-in the adapter is pulled out, if it is plugged in then;
// - replug_after_ms after every unplug, timed or by an "unplug" fault, it is plugged in again.
//
// The timeline learns of plug changes, its own and the adapter's, through onPlugChange().
namespace tarvik::sim {

class SimulatedTimeline {
  public:
    SimulatedTimeline(SimulatedAdapter& adapter, DescriptorWatcher& watcher,
                      const Scenario& scenario);
    SimulatedTimeline(const SimulatedTimeline&) = delete;
    SimulatedTimeline& operator=(const SimulatedTimeline&) = delete;

    // Makes its timer and waits for the main loop to run. Returns 0 or an errno value.
    std::int32_t start();

    // A plug change as the relay hands it on. Main thread.
    void onPlugChange(const PlugEvent& event);

  private:
    using Clock = DeadlineTimer::Clock;
    enum class Action { LoopRuns, PlugIn, Unplug };

    void schedule(Clock::time_point when, Action action);
    void runDueActions();

    SimulatedAdapter& adapter_;
    std::optional<std::chrono::milliseconds> plugInAfter_;
    std::optional<std::chrono::milliseconds> unplugAfter_;
    std::optional<std::chrono::milliseconds> replugAfter_;
    bool pluggedBefore_ = false;

    std::multimap<Clock::time_point, Action> pending_;
    DeadlineTimer timer_;
};

}  // namespace tarvik::sim
