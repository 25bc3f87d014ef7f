#include "platform/linux/poll_event_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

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

void PollEventLoop::wake() {
    // Only the count matters: any value wakes the loop, and it reads them all at once.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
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
        const int ready = ::poll(fds.data(), fds.size(), waitTimeoutMs());
        if (ready < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(wakeFd_, &count, sizeof count);
            deliverMessages();
        }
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
