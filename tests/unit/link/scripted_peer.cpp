#include "scripted_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tarvik::test {

ScriptedPeer::ScriptedPeer(Handler handler, ReportNumbering numbering)
    : handler_(std::move(handler)), numbering_(numbering) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) std::abort();
    hostEnd_ = ends[0];
    deviceEnd_ = ends[1];
    stopFd_ = ::eventfd(0, EFD_CLOEXEC);
    thread_ = std::thread([this] { serve(); });
}

ScriptedPeer::~ScriptedPeer() {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(stopFd_, &one, sizeof one);
    thread_.join();
    if (deviceEnd_ >= 0) ::close(deviceEnd_);
    ::close(hostEnd_);
    ::close(stopFd_);
}

std::int32_t ScriptedPeer::open(const std::string&, ReportDirection direction, int* fd,
                                ReportNumbering* numbering) {
    std::lock_guard lock(mutex_);
    *numbering = numbering_;
    const int d = direction == ReportDirection::Write ? 0 : 1;
    if (failing_[d]) return failError_[d];
    *fd = ::fcntl(hostEnd_, F_DUPFD_CLOEXEC, 0);
    if (*fd < 0) return errno;
    opened_.push_back(*fd);
    return 0;
}

void ScriptedPeer::failOpen(ReportDirection direction, std::int32_t error) {
    std::lock_guard lock(mutex_);
    const int d = direction == ReportDirection::Write ? 0 : 1;
    failing_[d] = true;
    failError_[d] = error;
}

void ScriptedPeer::vanish() {
    // The serving thread may be polling the device end; shutting it down wakes it, and the
    // descriptor itself is closed by the destructor.
    ::shutdown(deviceEnd_, SHUT_RDWR);
}

std::vector<Bytes> ScriptedPeer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<int> ScriptedPeer::openedDescriptors() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

void ScriptedPeer::serve() {
    for (;;) {
        pollfd fds[2] = {{stopFd_, POLLIN, 0}, {deviceEnd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[0].revents & POLLIN) return;
        std::uint8_t buffer[128];
        const ssize_t n =
            (fds[1].revents & POLLIN) ? ::recv(deviceEnd_, buffer, sizeof buffer, 0) : 0;
        if (n < 0) continue;
        if (n == 0) {
            // Vanished: nothing more to serve; wait for the stop.
            pollfd stop{stopFd_, POLLIN, 0};
            ::poll(&stop, 1, -1);
            return;
        }
        Bytes request(buffer, buffer + n);
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        const Bytes answer = handler_(request);
        if (!answer.empty()) ::send(deviceEnd_, answer.data(), answer.size(), MSG_NOSIGNAL);
    }
}

Bytes Unnumbered(const Bytes& report65) {
    return Bytes(report65.begin() + 1, report65.end());
}

}  // namespace tarvik::test
