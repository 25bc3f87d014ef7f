#include "support/poll_loop.h"

#include <poll.h>

#include <vector>

namespace tarvik::sim {

bool PollLoop::watchReadable(int fd, std::function<void()> onReadable) {
    if (fd < 0 || !onReadable) return false;
    watched_[fd] = std::move(onReadable);
    return true;
}

void PollLoop::unwatch(int fd) {
    watched_.erase(fd);
}

bool PollLoop::runUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::vector<pollfd> fds;
        for (const auto& entry : watched_) fds.push_back({entry.first, POLLIN, 0});
        // Wakes now and then to look at `done` again, for conditions no descriptor tells of.
        if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
        for (const pollfd& p : fds) {
            if ((p.revents & POLLIN) == 0) continue;
            // A callback may unwatch descriptors, its own too: look each one up afresh.
            const auto it = watched_.find(p.fd);
            if (it == watched_.end()) continue;
            const std::function<void()> callback = it->second;
            callback();
        }
    }
    return true;
}

}  // namespace tarvik::sim
