#pragma once

#include <chrono>
#include <functional>
#include <memory>

// A small owned timer: ticks on the thread's event loop, calling its callback, until it is
// stopped or destroyed. Nested event loops (modal runs) keep it ticking. The callback may stop or
// destroy the timer.
//
// A tick never comes early: the first one no sooner than one period after start(), each later
// one no sooner than one period after the one before was due (millisecond precision on the
// monotonic clock). It comes late by however long the thread is busy when it falls due.
//
// Each back end defines the class over its own event loop's timers.
//
// Main thread only.
namespace tarvik::kit {

class Timer {
public:
    explicit Timer(std::function<void()> onTick);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Starts the timer, or restarts it with the new period when it runs.
    void start(std::chrono::milliseconds period);
    void stop();
    bool isActive() const;

private:
    // The back end's own timer.
    struct Native;

    std::unique_ptr<Native> native_;
    std::function<void()> onTick_;
};

}  // namespace tarvik::kit
