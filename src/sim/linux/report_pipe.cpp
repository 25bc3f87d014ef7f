#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/os_errors.h"
#include "sim/report_pipe.h"

// The simulated device's connection on Linux: a SOCK_SEQPACKET socket pair, which keeps report
// boundaries as a hidraw node does, and an eventfd to wake the device's thread.
namespace tarvik::sim {
namespace {

void drain(int fd) {
    std::uint64_t count;
    [[maybe_unused]] const ssize_t n = ::read(fd, &count, sizeof count);
}

}  // namespace

struct ReportPipe::Ends {
    std::mutex mutex;
    int host = -1;  // guarded by `mutex`; -1 once shut
    int device = -1;
};

WakeSignal::WakeSignal() : native_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeSignal::~WakeSignal() {
    if (native_ >= 0) ::close(static_cast<int>(native_));
}

void WakeSignal::raise() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(static_cast<int>(native_), &one, sizeof one);
}

void WakeSignal::wait() {
    pollfd p{static_cast<int>(native_), POLLIN, 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    drain(static_cast<int>(native_));
}

bool SleepUntil(Clock::time_point deadline, WakeSignal& wake) {
    // Latencies are timed to the microsecond; the default timer slack would add 50 us to each.
    thread_local bool slackSet = false;
    if (!slackSet) {
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        slackSet = true;
    }
    // Timer wake-ups come late by tens of microseconds, so the sleep ends a little early and the
    // rest is spun: a latency of 1 ms is then 1 ms and not 1.05.
    constexpr auto kSpin = std::chrono::microseconds(100);
    for (;;) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) return true;
        if (left <= kSpin) {
            while (Clock::now() < deadline) {
            }
            return true;
        }
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left - kSpin).count();
        const timespec timeout{static_cast<time_t>(ns / 1'000'000'000),
                               static_cast<long>(ns % 1'000'000'000)};
        pollfd p{static_cast<int>(wake.native()), POLLIN, 0};
        if (::ppoll(&p, 1, &timeout, nullptr) > 0) {
            drain(static_cast<int>(wake.native()));
            return false;
        }
    }
}

// hidraw hands a report over as the device sent it, numbered or not.
std::int32_t ReportPipe::Make(std::shared_ptr<ReportPipe>* pipe, ReportNumbering) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return errno;
    // The kernel stamps each request when the host sends it (see receive()).
    const int on = 1;
    ::setsockopt(ends[1], SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    auto made = std::make_unique<Ends>();
    made->host = ends[0];
    made->device = ends[1];
    pipe->reset(new ReportPipe(std::move(made)));
    return 0;
}

ReportPipe::ReportPipe(std::unique_ptr<Ends> ends) : ends_(std::move(ends)) {}

ReportPipe::~ReportPipe() {
    if (ends_->host >= 0) ::close(ends_->host);
    ::close(ends_->device);
}

std::int32_t ReportPipe::openHostEnd(ReportDirection direction, ReportHandle* handle) {
    *handle = kNoReportHandle;
    std::lock_guard lock(ends_->mutex);
    if (ends_->host < 0) return kErrorDeviceGone;
    if (direction == ReportDirection::Read) {
        std::uint8_t stale[kReportSize];
        while (::recv(ends_->host, stale, sizeof stale, MSG_DONTWAIT) >= 0) {
        }
    }
    const int copy = ::fcntl(ends_->host, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return errno;
    *handle = copy;
    return 0;
}

void ReportPipe::shut() {
    std::lock_guard lock(ends_->mutex);
    if (ends_->host < 0) return;
    // Shutting the device end makes every host descriptor see the device gone at once. The
    // device's thread may be polling it, so the descriptor itself is closed only with the pipe.
    ::shutdown(ends_->device, SHUT_RDWR);
    ::close(ends_->host);
    ends_->host = -1;
}

ReportPipe::Event ReportPipe::waitForRequest(WakeSignal& wake) {
    pollfd fds[2] = {{static_cast<int>(wake.native()), POLLIN, 0}, {ends_->device, POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0) {
        if (errno != EINTR) return Event::kGone;
    }
    if (fds[1].revents & POLLIN) return Event::kRequest;
    if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) return Event::kGone;
    drain(static_cast<int>(wake.native()));
    return Event::kWoken;
}

std::int64_t ReportPipe::receive(std::uint8_t* request, std::size_t capacity,
                                 Clock::time_point* arrival) {
    // The stamp is wall-clock time; its age is carried over to the steady clock, so a latency
    // counts from when the host sent the request, not from when this thread woke up.
    iovec io{request, capacity};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t size = ::recvmsg(ends_->device, &message, MSG_DONTWAIT);
    const Clock::time_point now = Clock::now();
    *arrival = now;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS) continue;
        timespec sent;
        std::memcpy(&sent, CMSG_DATA(c), sizeof sent);
        timespec wall;
        ::clock_gettime(CLOCK_REALTIME, &wall);
        const auto age = std::chrono::seconds(wall.tv_sec - sent.tv_sec) +
                         std::chrono::nanoseconds(wall.tv_nsec - sent.tv_nsec);
        if (age > Clock::duration::zero() && age < std::chrono::seconds(1)) *arrival = now - age;
    }
    return size;
}

void ReportPipe::send(const std::uint8_t* bytes, std::size_t size) {
    // MSG_NOSIGNAL: a host end that has gone must not raise SIGPIPE.
    ::send(ends_->device, bytes, size, MSG_NOSIGNAL);
}

}  // namespace tarvik::sim
