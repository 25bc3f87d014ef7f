#include "sim/simulated_timeline.h"

namespace tarvik::sim {

SimulatedTimeline::SimulatedTimeline(SimulatedAdapter& adapter, DescriptorWatcher& watcher,
                                     const Scenario& scenario)
    : adapter_(adapter),
      unplugAfter_(scenario.unplugAfter),
      replugAfter_(scenario.replugAfter),
      timer_(watcher, [this] { runDueActions(); }) {
    // An adapter present from the start is plugged in before the timeline starts.
    if (scenario.plugged && scenario.plugInAfter.count() > 0) plugInAfter_ = scenario.plugInAfter;
}

std::int32_t SimulatedTimeline::start() {
    if (const std::int32_t result = timer_.start(); result != 0) return result;
    // Due at once, so it runs as soon as the main loop looks at the timer.
    schedule(Clock::now(), Action::LoopRuns);
    return 0;
}

void SimulatedTimeline::onPlugChange(const PlugEvent& event) {
    if (event.plugged) {
        if (!pluggedBefore_ && unplugAfter_) schedule(event.time + *unplugAfter_, Action::Unplug);
        pluggedBefore_ = true;
    } else if (replugAfter_) {
        schedule(event.time + *replugAfter_, Action::PlugIn);
    }
}

void SimulatedTimeline::schedule(Clock::time_point when, Action action) {
    pending_.emplace(when, action);
    timer_.armAt(pending_.begin()->first);
}

void SimulatedTimeline::runDueActions() {
    while (!pending_.empty() && pending_.begin()->first <= Clock::now()) {
        const Action action = pending_.begin()->second;
        pending_.erase(pending_.begin());
        switch (action) {
            case Action::LoopRuns:
                if (plugInAfter_) pending_.emplace(Clock::now() + *plugInAfter_, Action::PlugIn);
                break;
            case Action::PlugIn:
                // The change comes back through onPlugChange, like every other.
                adapter_.plug();
                break;
            case Action::Unplug:
                adapter_.unplug();
                break;
        }
    }
    if (pending_.empty()) {
        timer_.disarm();
    } else {
        timer_.armAt(pending_.begin()->first);
    }
}

}  // namespace tarvik::sim
