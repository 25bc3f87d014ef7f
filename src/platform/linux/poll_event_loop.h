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

// The main thread's event loop for a program without windows (the terminal program): one poll()
// over the watched descriptors and an eventfd that wakes it when a message is posted, with the
// window timers kept beside it. It is the program's descriptor watcher, timer service and window
// message router at once.
//
// Thread rules: route() may be called from any thread; everything else belongs to the thread that
// created the loop and runs it. Callbacks, timer procedures and message handlers run on that
// thread, one at a time, and may call back into the loop (watch, unwatch, set and kill timers,
// quit).
namespace tarvik {

class PollEventLoop final : public DescriptorWatcher,
                            public TimerService,
                            public WindowMessageRouter {
  public:
    PollEventLoop();
    ~PollEventLoop() override;
    PollEventLoop(const PollEventLoop&) = delete;
    PollEventLoop& operator=(const PollEventLoop&) = delete;

    // 0, or the errno of the wake-up descriptor that could not be made; the loop cannot run then.
    std::int32_t startError() const { return startError_; }

    bool watchReadable(int fd, std::function<void()> onReadable) override;
    void unwatch(int fd) override;

    // A timer on a window that is not registered is refused; one whose window goes away stops.
    // A tick that comes late is not made up for: the next one is a whole period after it.
    bool setTimer(WindowHandle window, std::uintptr_t id, std::uint32_t periodMs,
                  TimerProc proc) override;
    bool killTimer(WindowHandle window, std::uintptr_t id) override;
    bool isTimerRunning(WindowHandle window, std::uintptr_t id) const;

    // Any thread. Messages reach their windows on the loop's thread in posting order.
    void route(const Message& message) override;

    // Runs until quit() is called from a callback; returns quit()'s code. Returns the errno at
    // once when the loop could not be set up, or poll() fails for good.
    int run();
    void quit(int code);

  private:
    using Clock = std::chrono::steady_clock;
    struct Timer {
        std::chrono::milliseconds period;
        Clock::time_point due;
        TimerProc proc;
    };
    using TimerKey = std::pair<WindowHandle, std::uintptr_t>;

    int pollTimeoutMs() const;
    void deliverMessages();
    void fireDueTimers();
    void runReadableCallbacks(int fd);

    std::int32_t startError_ = 0;
    int wakeFd_ = -1;
    MessageQueue queue_;
    std::map<int, std::function<void()>> watched_;
    std::map<TimerKey, Timer> timers_;
    bool quitting_ = false;
    int exitCode_ = 0;
};

}  // namespace tarvik
