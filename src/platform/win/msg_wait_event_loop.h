#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>

#include "platform/event_loop_core.h"

// The main thread's event loop for a program without windows (the terminal program) on Windows:
// MsgWaitForMultipleObjects over an event that wakes it when a window message is posted, the
// watched handles, and the thread's own Windows message queue, whose messages (the device
// notification window's WM_DEVICECHANGE among them) it dispatches; the window timers are
// EventLoopCore's. The thread rules are EventLoopCore's.
namespace tarvik {

class MsgWaitEventLoop final : public EventLoopCore {
  public:
    MsgWaitEventLoop();
    ~MsgWaitEventLoop() override;

    // 0, or the error code of the wake-up event that could not be made; the loop cannot run then.
    std::int32_t startError() const { return startError_; }

    // At most MAXIMUM_WAIT_OBJECTS - 2 handles at a time; a further one is refused.
    bool watchReadable(Watchable handle, std::function<void()> onSignalled) override;
    void unwatch(Watchable handle) override;

    // Runs until quit() is called from a callback or a handler; returns quit()'s code. Returns
    // the error code at once when the loop could not be set up, or the wait fails for good.
    int run();
    // Runs the same loop nested inside a callback or handler (a modal window's run) until
    // `ended` returns true after a round, or quit() is called; quit() then ends the outer run()
    // too. Returns quit()'s code when quit, else 0.
    int runUntil(const std::function<bool()>& ended);

  private:
    void wake() override;
    void runCallback(HANDLE handle);
    void dispatchThreadMessages();

    std::int32_t startError_ = 0;
    HANDLE wakeEvent_ = nullptr;
    std::map<HANDLE, std::function<void()>> watched_;
};

}  // namespace tarvik
