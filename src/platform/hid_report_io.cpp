#include "platform/hid_report_io.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/hidraw_device_opener.h"
#include "platform/message_numbers.h"

namespace tarvik {
namespace {

std::atomic<ReportDeviceOpener*> installedOpener{nullptr};

// The state a descriptor signals when the device behind it has gone: unplugged hidraw nodes
// report POLLHUP or POLLERR, and a closed descriptor POLLNVAL.
constexpr short kGoneEvents = POLLHUP | POLLERR | POLLNVAL;

// Waits until `fd` is ready for `events` or gone, for at most `timeoutMs`. Returns 0 with the
// descriptor's events in `revents`, WAIT_TIMEOUT, or an errno value. A signal does not stretch the
// limit: the wait resumes with what is left of it.
std::int32_t waitReady(int fd, short events, int timeoutMs, short* revents) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, left.count() < 0 ? 0 : static_cast<int>(left.count()));
        if (n > 0) {
            *revents = p.revents;
            return 0;
        }
        if (n == 0) return WAIT_TIMEOUT;
        if (errno != EINTR) return errno;
    }
}

// hidraw nodes take write(); a socket standing in for a device takes send() with MSG_NOSIGNAL, so
// that a peer that has gone yields EPIPE instead of a SIGPIPE that would end the process.
ssize_t writeOnce(int fd, const std::uint8_t* report) {
    const ssize_t n = ::send(fd, report, kReportSize, MSG_NOSIGNAL);
    if (n >= 0 || errno != ENOTSOCK) return n;
    return ::write(fd, report, kReportSize);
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

std::int32_t WriteReportTo(int fd, const std::uint8_t* report, int timeoutMs,
                           std::uint32_t* moved) {
    *moved = 0;
    short revents = 0;
    if (const std::int32_t r = waitReady(fd, POLLOUT, timeoutMs, &revents); r != 0) return r;
    if (revents & POLLNVAL) return EBADF;
    if (revents & (POLLHUP | POLLERR)) return ENODEV;
    // A hidraw node always polls writable; the kernel bounds the write to the device itself.
    for (;;) {
        const ssize_t n = writeOnce(fd, report);
        if (n >= 0) {
            *moved = static_cast<std::uint32_t>(n);
            return 0;
        }
        if (errno != EINTR) return errno;
    }
}

std::int32_t ReadReportFrom(int fd, std::uint8_t* report, int timeoutMs, std::uint32_t* moved) {
    *moved = 0;
    short revents = 0;
    if (const std::int32_t r = waitReady(fd, POLLIN, timeoutMs, &revents); r != 0) return r;
    // A report that arrived before the device went is still read; only a descriptor with nothing
    // to read counts as gone.
    if (!(revents & POLLIN)) {
        if (revents & POLLNVAL) return EBADF;
        if (revents & kGoneEvents) return ENODEV;
    }
    ssize_t n;
    do {
        n = ::read(fd, report, kReportSize);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return errno;
    if (n == 0) return ENODEV;  // end of file: the device has gone
    if (static_cast<std::size_t>(n) == kReportSize - 1) {
        // An unnumbered report: 64 body bytes without the ID, which is 0.
        std::memmove(report + 1, report, kReportSize - 1);
        report[0] = 0;
        n = kReportSize;
    }
    *moved = static_cast<std::uint32_t>(n);
    return 0;
}

std::int32_t CloseReportDevice(int fd) {
    // Linux releases the descriptor even when close() reports EINTR, so it is never retried.
    return ::close(fd) == 0 ? 0 : errno;
}

}  // namespace tarvik
