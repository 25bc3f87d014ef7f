#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "platform/event_loop_core.h"

// The main thread's event loop for a program without windows (the terminal program) on Linux:
// one poll() over the watched descriptors and an eventfd that wakes it when a message is posted,
// with the window timers of EventLoopCore. It is the program's descriptor watcher, timer service
// and window message router at once; the thread rules are EventLoopCore's.
namespace tarvik {

class PollEventLoop final : public EventLoopCore {
  public:
    PollEventLoop();
    ~PollEventLoop() override;

    // 0, or the errno of the wake-up descriptor that could not be made; the loop cannot run then.
    std::int32_t startError() const { return startError_; }

    bool watchReadable(int fd, std::function<void()> onReadable) override;
    void unwatch(int fd) override;

    // Runs until quit() is called from a callback; returns quit()'s code. Returns the errno at
    // once when the loop could not be set up, or poll() fails for good.
    int run();

  private:
    void wake() override;
    void runReadableCallbacks(int fd);

    std::int32_t startError_ = 0;
    int wakeFd_ = -1;
    std::map<int, std::function<void()>> watched_;
};

}  // namespace tarvik
