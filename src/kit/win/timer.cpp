#include <windows.h>

#include <chrono>
#include <map>

#include "kit/timer.h"

// The kit's timer on Windows: a thread timer of the system (SetTimer without a window), which
// every loop that dispatches the thread's messages delivers, modal ones included. The system's
// timers may come a little early; a tick before the period is over waits for the next one.
namespace tarvik::kit {
namespace {

using Clock = std::chrono::steady_clock;

std::map<UINT_PTR, Timer*>& Running() {
    static std::map<UINT_PTR, Timer*> running;
    return running;
}

}  // namespace

struct Timer::Native {
    UINT_PTR id = 0;
    std::chrono::milliseconds period{0};
    Clock::time_point due;

    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
        const auto it = Running().find(id);
        if (it == Running().end()) return;
        Timer* timer = it->second;
        Native& native = *timer->native_;
        const Clock::time_point now = Clock::now();
        if (now < native.due) return;
        // The next tick a whole period after this one was due; one that comes late is not made
        // up for.
        native.due += native.period;
        if (native.due < now) native.due = now + native.period;
        // The callback may stop or destroy the timer: nothing of it is touched afterwards.
        timer->onTick_();
    }
};

Timer::Timer(std::function<void()> onTick)
    : native_(std::make_unique<Native>()), onTick_(std::move(onTick)) {}

Timer::~Timer() { stop(); }

void Timer::start(std::chrono::milliseconds period) {
    stop();
    if (period.count() < 0) period = std::chrono::milliseconds(0);
    // The system ticks at USER_TIMER_MINIMUM at the most often.
    const UINT_PTR id = SetTimer(nullptr, 0, static_cast<UINT>(period.count()), &Native::Tick);
    if (id == 0) return;
    native_->id = id;
    native_->period = period;
    native_->due = Clock::now() + period;
    Running()[id] = this;
}

void Timer::stop() {
    if (native_->id == 0) return;
    KillTimer(nullptr, native_->id);
    Running().erase(native_->id);
    native_->id = 0;
}

bool Timer::isActive() const { return native_->id != 0; }

}  // namespace tarvik::kit
