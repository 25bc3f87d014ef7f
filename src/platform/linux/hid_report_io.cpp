#include "platform/hid_report_io.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/linux/hidraw_device_opener.h"
#include "platform/message_numbers.h"

namespace tarvik {
namespace {

std::atomic<ReportDeviceOpener*> installedOpener{nullptr};

using Clock = std::chrono::steady_clock;

Clock::time_point deadlineAfter(int timeoutMs) {
    return Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
}

// Waits until `fd` is ready for `events` or gone, at most until `deadline`. Returns 0 with the
// descriptor's events in `revents`, kWaitTimeout, or an errno value. A signal does not stretch the
// limit: the wait resumes with what is left of it.
// poll() takes whole milliseconds, so what is left is rounded up; a wait that comes back before
// the deadline all the same waits for the rest.
std::int32_t waitReady(int fd, short events, Clock::time_point deadline, short* revents) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, left.count() < 0 ? 0 : static_cast<int>(left.count()));
        if (n > 0) {
            *revents = p.revents;
            return 0;
        }
        if (n == 0) {
            if (Clock::now() >= deadline) return kWaitTimeout;
            continue;
        }
        if (errno != EINTR) return errno;
    }
}

// The result for a descriptor that poll() reported gone, or 0: an unplugged hidraw node reports
// POLLHUP or POLLERR, a closed descriptor POLLNVAL.
std::int32_t goneResult(short revents) {
    if (revents & POLLNVAL) return EBADF;
    if (revents & (POLLHUP | POLLERR)) return ENODEV;
    return 0;
}

// A socket standing in for a device is written at once without blocking, and after waiting for
// room when its queue is full. MSG_NOSIGNAL: a peer that has gone must not raise SIGPIPE; it
// reports what a vanished hidraw node reports. Returns ENOTSOCK for a device node.
std::int32_t sendToSocket(int fd, const std::uint8_t* report, Clock::time_point deadline,
                          std::uint32_t* moved) {
    for (;;) {
        const ssize_t n = ::send(fd, report, kReportSize, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            *moved = static_cast<std::uint32_t>(n);
            return 0;
        }
        if (errno == EINTR) continue;
        if (errno == EPIPE || errno == ECONNRESET) return ENODEV;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
        short revents = 0;
        if (const std::int32_t r = waitReady(fd, POLLOUT, deadline, &revents); r != 0) return r;
        if (const std::int32_t r = goneResult(revents); r != 0) return r;
    }
}

// A hidraw node polls writable whenever its device exists, so the wait only sees a device that has
// gone; the kernel bounds the write itself (WriteReportTo).
std::int32_t writeToNode(int fd, const std::uint8_t* report, Clock::time_point deadline,
                         std::uint32_t* moved) {
    short revents = 0;
    if (const std::int32_t r = waitReady(fd, POLLOUT, deadline, &revents); r != 0) return r;
    if (const std::int32_t r = goneResult(revents); r != 0) return r;
    for (;;) {
        const ssize_t n = ::write(fd, report, kReportSize);
        if (n >= 0) {
            *moved = static_cast<std::uint32_t>(n);
            return 0;
        }
        if (errno != EINTR) return errno;
    }
}

}  // namespace

void InstallReportDeviceOpener(ReportDeviceOpener* opener) {
    installedOpener.store(opener);
}

ReportDeviceOpener& CurrentReportDeviceOpener() {
    static HidrawDeviceOpener hidraw;
    ReportDeviceOpener* opener = installedOpener.load();
    return opener != nullptr ? *opener : hidraw;
}

std::int32_t WriteReportTo(ReportHandle handle, const std::uint8_t* report, int timeoutMs,
                           std::uint32_t* moved) {
    const int fd = static_cast<int>(handle);
    *moved = 0;
    const Clock::time_point deadline = deadlineAfter(timeoutMs);
    const std::int32_t r = sendToSocket(fd, report, deadline, moved);
    return r == ENOTSOCK ? writeToNode(fd, report, deadline, moved) : r;
}

std::int32_t ReadReportFrom(ReportHandle handle, ReportNumbering numbering, std::uint8_t* report,
                            int timeoutMs, std::uint32_t* moved) {
    const int fd = static_cast<int>(handle);
    *moved = 0;
    short revents = 0;
    if (const std::int32_t r = waitReady(fd, POLLIN, deadlineAfter(timeoutMs), &revents); r != 0) {
        return r;
    }
    // A report that arrived before the device went is still read; only a descriptor with nothing
    // to read counts as gone.
    if (!(revents & POLLIN)) {
        if (const std::int32_t r = goneResult(revents); r != 0) return r;
    }
    // An unnumbered report is read behind the ID's place, with room for one byte more than a
    // report holds, so that a report that is too long shows as one.
    const bool unnumbered = numbering == ReportNumbering::Unnumbered;
    std::uint8_t received[kReportSize + 1];
    std::uint8_t* into = unnumbered ? received + 1 : report;
    ssize_t n;
    do {
        n = ::read(fd, into, kReportSize);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return errno;
    if (n == 0) return ENODEV;  // end of file: the device has gone
    if (unnumbered) {
        received[0] = 0;
        *moved = static_cast<std::uint32_t>(n) + 1;
        std::memcpy(report, received, std::min<std::size_t>(*moved, kReportSize));
    } else {
        *moved = static_cast<std::uint32_t>(n);
    }
    return 0;
}

std::int32_t CloseReportDevice(ReportHandle handle) {
    // Linux releases the descriptor even when close() reports EINTR, so it is never retried.
    return ::close(static_cast<int>(handle)) == 0 ? 0 : errno;
}

}  // namespace tarvik
