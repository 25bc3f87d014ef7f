#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "platform/descriptor_watcher.h"
#include "platform/message_queue.h"
#include "platform/timers.h"
#include "platform/window_messages.h"

// What the main-thread event loops of the programs without windows share, whatever they wait on:
// the window timers, the queue of window messages posted from any thread, and quitting. A loop of
// one system derives from it, waits on its own wake-up and watched objects for at most
// waitTimeoutMs(), and then calls deliverMessages() and fireDueTimers().
//
// Thread rules: route() may be called from any thread; everything else belongs to the thread that
// created the loop and runs it. Callbacks, timer procedures and message handlers run on that
// thread, one at a time, and may call back into the loop (watch, unwatch, set and kill timers,
// quit).
namespace tarvik {

class EventLoopCore : public DescriptorWatcher, public TimerService, public WindowMessageRouter {
  public:
    EventLoopCore() = default;
    EventLoopCore(const EventLoopCore&) = delete;
    EventLoopCore& operator=(const EventLoopCore&) = delete;

    // A timer on a window that is not registered is refused; one whose window goes away stops.
    // A tick that comes late is not made up for: the next one is a whole period after it.
    bool setTimer(WindowHandle window, std::uintptr_t id, std::uint32_t periodMs,
                  TimerProc proc) override;
    bool killTimer(WindowHandle window, std::uintptr_t id) override;
    bool isTimerRunning(WindowHandle window, std::uintptr_t id) const;

    // Any thread. Messages reach their windows on the loop's thread in posting order.
    void route(const Message& message) override;

    // Ends run() with `code` once the current callback returns.
    void quit(int code);

  protected:
    // Wakes the loop's wait from any thread.
    virtual void wake() = 0;

    // Milliseconds until the next timer is due; -1 when no timer runs.
    int waitTimeoutMs() const;
    // Delivers the messages queued now: a message posted by a handler comes with its own wake-up.
    void deliverMessages();
    void fireDueTimers();

    bool quitting_ = false;
    int exitCode_ = 0;

  private:
    using Clock = std::chrono::steady_clock;
    struct Timer {
        std::chrono::milliseconds period;
        Clock::time_point due;
        TimerProc proc;
    };
    using TimerKey = std::pair<WindowHandle, std::uintptr_t>;

    MessageQueue queue_;
    std::map<TimerKey, Timer> timers_;
};

}  // namespace tarvik
