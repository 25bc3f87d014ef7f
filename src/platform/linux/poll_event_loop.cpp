#include "platform/linux/poll_event_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <vector>

#include "platform/message_numbers.h"

namespace tarvik {
PollEventLoop::PollEventLoop() : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wakeFd_ < 0) startError_ = errno;
}

PollEventLoop::~PollEventLoop() {
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

bool PollEventLoop::watchReadable(int fd, std::function<void()> onReadable) {
    if (fd < 0 || !onReadable) return false;
    watched_[fd] = std::move(onReadable);
    return true;
}

void PollEventLoop::unwatch(int fd) {
    watched_.erase(fd);
}

bool PollEventLoop::setTimer(WindowHandle window, std::uintptr_t id, std::uint32_t periodMs,
                             TimerProc proc) {
    if (proc == nullptr || !WindowExists(window)) return false;
    const std::chrono::milliseconds period(periodMs);
    timers_[{window, id}] = Timer{period, Clock::now() + period, proc};
    return true;
}

bool PollEventLoop::killTimer(WindowHandle window, std::uintptr_t id) {
    return timers_.erase({window, id}) != 0;
}

bool PollEventLoop::isTimerRunning(WindowHandle window, std::uintptr_t id) const {
    return timers_.count({window, id}) != 0;
}

void PollEventLoop::route(const Message& message) {
    queue_.post(message);
    // Only the count matters: any value wakes the loop, and it reads them all at once.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
}

void PollEventLoop::quit(int code) {
    quitting_ = true;
    exitCode_ = code;
}

int PollEventLoop::pollTimeoutMs() const {
    if (timers_.empty()) return -1;
    Clock::time_point next = Clock::time_point::max();
    for (const auto& [key, timer] : timers_) next = std::min(next, timer.due);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
    if (wait <= 0) return 0;
    return wait > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                  : static_cast<int>(wait);
}

void PollEventLoop::deliverMessages() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = ::read(wakeFd_, &count, sizeof count);
    // Only what is queued now: a message posted by a handler comes with its own wake-up.
    for (std::size_t n = queue_.size(); n > 0 && !quitting_; --n) {
        const auto message = queue_.tryGet();
        if (!message) break;
        DeliverWindowMessage(*message);
    }
}

void PollEventLoop::fireDueTimers() {
    // A procedure may set or kill timers, its own included: each is looked up afresh.
    std::vector<TimerKey> due;
    const Clock::time_point now = Clock::now();
    for (const auto& [key, timer] : timers_) {
        if (timer.due <= now) due.push_back(key);
    }
    for (const TimerKey& key : due) {
        if (quitting_) return;
        const auto it = timers_.find(key);
        if (it == timers_.end() || it->second.due > now) continue;
        if (!WindowExists(key.first)) {
            timers_.erase(it);
            continue;
        }
        it->second.due = now + it->second.period;
        it->second.proc(key.first, kWmTimer, key.second, TimerTimeNow());
    }
}

void PollEventLoop::runReadableCallbacks(int fd) {
    // A callback may unwatch descriptors, its own too: the entry is looked up afresh and the
    // callback called from a copy.
    const auto it = watched_.find(fd);
    if (it == watched_.end()) return;
    const std::function<void()> callback = it->second;
    callback();
}

int PollEventLoop::run() {
    if (startError_ != 0) return startError_;
    quitting_ = false;
    while (!quitting_) {
        std::vector<pollfd> fds{{wakeFd_, POLLIN, 0}};
        for (const auto& [fd, callback] : watched_) fds.push_back({fd, POLLIN, 0});
        const int ready = ::poll(fds.data(), fds.size(), pollTimeoutMs());
        if (ready < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if ((fds[0].revents & POLLIN) != 0) deliverMessages();
        fireDueTimers();
        for (std::size_t i = 1; i < fds.size() && !quitting_; ++i) {
            // A hung-up or failed descriptor is handed to its callback too, which finds out by
            // reading, just as it would on a readable one.
            if (fds[i].revents != 0) runReadableCallbacks(fds[i].fd);
        }
    }
    return exitCode_;
}

}  // namespace tarvik
