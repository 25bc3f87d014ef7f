#include "sim/simulated_adapter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/hid_interface_path.h"

namespace tarvik::sim {
namespace {

constexpr std::uint16_t kVendor = 0x0E3A;
constexpr std::uint16_t kProduct = 0xB370;

std::string nextInterfacePath() {
    static std::atomic<int> instances{0};
    const std::string node = "sim:tarvik-adapter-" + std::to_string(++instances);
    return MakeHidInterfacePath(node, kVendor, kProduct);
}

}  // namespace

SimulatedAdapter::SimulatedAdapter()
    : interfacePath_(nextInterfacePath()), wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    WriteConfigBlock(model_.flash(), 1, 1, 0);
    thread_ = std::thread([this] { serve(); });
}

SimulatedAdapter::~SimulatedAdapter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        unplugLocked();
        wake();
    }
    thread_.join();
    for (int fd : retired_) ::close(fd);
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void SimulatedAdapter::setWorkingMode(std::uint8_t mode) {
    std::lock_guard lock(mutex_);
    model_.setWorkingMode(mode);
}

std::uint8_t SimulatedAdapter::workingMode() const {
    std::lock_guard lock(mutex_);
    return model_.workingMode();
}

void SimulatedAdapter::setOtherFirmwareMode(std::uint8_t mode) {
    std::lock_guard lock(mutex_);
    model_.setOtherFirmwareMode(mode);
}

void SimulatedAdapter::setEnumerationData(std::vector<std::uint8_t> data) {
    std::lock_guard lock(mutex_);
    model_.setEnumerationData(std::move(data));
}

void SimulatedAdapter::setFirmwareVersion(std::uint8_t major, std::uint8_t minor,
                                          std::uint8_t patch) {
    std::lock_guard lock(mutex_);
    WriteConfigBlock(model_.flash(), major, minor, patch);
}

void SimulatedAdapter::loadFlash(std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
    const auto length = static_cast<std::uint32_t>(bytes.size());
    if (bytes.size() > kFlashSize || !FlashModel::contains(address, length)) return;
    std::lock_guard lock(mutex_);
    model_.flash().load(address, bytes.data(), length);
}

std::vector<std::uint8_t> SimulatedAdapter::readFlash(std::uint32_t address,
                                                      std::uint32_t length) const {
    if (!FlashModel::contains(address, length)) return {};
    std::lock_guard lock(mutex_);
    return model_.flash().read(address, length);
}

void SimulatedAdapter::editModel(const std::function<void(AdapterModel&)>& edit) {
    std::lock_guard lock(mutex_);
    edit(model_);
}

std::int32_t SimulatedAdapter::keepFlashInFile(const std::string& path) {
    std::lock_guard lock(mutex_);
    return model_.flash().keepInFile(path);
}

void SimulatedAdapter::setFault(std::uint64_t exchange, Fault fault) {
    std::lock_guard lock(mutex_);
    faults_[exchange] = fault;
}

void SimulatedAdapter::setLatency(std::chrono::microseconds latency) {
    std::lock_guard lock(mutex_);
    latency_ = latency;
}

void SimulatedAdapter::setLatencyAt(std::uint64_t exchange, std::chrono::microseconds latency) {
    std::lock_guard lock(mutex_);
    latencyAt_[exchange] = latency;
}

void SimulatedAdapter::setInstallationPendingTime(std::chrono::milliseconds time) {
    std::lock_guard lock(mutex_);
    pendingTime_ = time;
}

void SimulatedAdapter::setPlugListener(PlugListener listener) {
    std::lock_guard lock(mutex_);
    plugListener_ = std::move(listener);
}

std::int32_t SimulatedAdapter::plug() {
    std::lock_guard lock(mutex_);
    if (plugged_) return 0;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return errno;
    hostEnd_ = ends[0];
    deviceEnd_ = ends[1];
    const int on = 1;
    ::setsockopt(deviceEnd_, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    plugged_ = true;
    plugTime_ = Clock::now();
    model_.pluggedIn();
    wake();
    if (plugListener_) plugListener_(true);
    return 0;
}

void SimulatedAdapter::unplug() {
    std::lock_guard lock(mutex_);
    unplugLocked();
}

std::int32_t SimulatedAdapter::replug() {
    unplug();
    return plug();
}

bool SimulatedAdapter::plugged() const {
    std::lock_guard lock(mutex_);
    return plugged_;
}

bool SimulatedAdapter::installationPending() const {
    std::lock_guard lock(mutex_);
    return plugged_ && Clock::now() - plugTime_ < pendingTime_;
}

std::uint64_t SimulatedAdapter::exchangeCount() const {
    std::lock_guard lock(mutex_);
    return exchanges_;
}

std::int32_t SimulatedAdapter::open(const std::string& interfacePath, ReportDirection direction,
                                    int* fd, ReportNumbering* numbering) {
    *fd = -1;
    *numbering = ReportNumbering::Unnumbered;
    if (UpperCaseAscii(interfacePath) != UpperCaseAscii(interfacePath_)) return ENOENT;
    std::lock_guard lock(mutex_);
    if (!plugged_) return ENOENT;
    if (direction == ReportDirection::Read) {
        // A new hidraw reader receives only reports that arrive after it opened: answers left
        // from an earlier reader are dropped.
        std::uint8_t stale[kReportSize];
        while (::recv(hostEnd_, stale, sizeof stale, MSG_DONTWAIT) >= 0) {
        }
    }
    const int copy = ::fcntl(hostEnd_, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return errno;
    *fd = copy;
    return 0;
}

void SimulatedAdapter::unplugLocked() {
    if (!plugged_) return;
    plugged_ = false;
    // Shutting the device end makes every host descriptor see the device gone at once; the
    // adapter's thread may be polling it, so only that thread closes it.
    ::shutdown(deviceEnd_, SHUT_RDWR);
    retired_.push_back(deviceEnd_);
    deviceEnd_ = -1;
    ::close(hostEnd_);
    hostEnd_ = -1;
    wake();
    if (plugListener_) plugListener_(false);
}

void SimulatedAdapter::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void SimulatedAdapter::drainWake() {
    std::uint64_t count;
    [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
}

void SimulatedAdapter::serve() {
    // Latencies are timed to the microsecond; the default timer slack would add 50 us to each.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    for (;;) {
        int device;
        {
            std::lock_guard lock(mutex_);
            for (int fd : retired_) ::close(fd);
            retired_.clear();
            if (stopping_) return;
            device = deviceEnd_;
        }
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {device, POLLIN, 0}};
        if (::poll(fds, device >= 0 ? 2 : 1, -1) < 0) continue;
        if (fds[0].revents & POLLIN) drainWake();
        if (device < 0) continue;
        if (fds[1].revents & POLLIN) {
            handleRequest(device);
        } else if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            std::lock_guard lock(mutex_);
            if (deviceEnd_ == device) unplugLocked();
        }
    }
}

void SimulatedAdapter::handleRequest(int device) {
    std::uint8_t request[kReportSize + 1];
    Clock::time_point arrival;
    const ssize_t size = receiveRequest(device, request, sizeof request, &arrival);
    std::optional<Fault> fault;
    std::chrono::microseconds latency;
    {
        std::lock_guard lock(mutex_);
        if (size <= 0 || deviceEnd_ != device) return;
        const std::uint64_t k = ++exchanges_;
        if (auto f = faults_.find(k); f != faults_.end()) fault = f->second;
        const auto l = latencyAt_.find(k);
        latency = l != latencyAt_.end() ? l->second : latency_;
        if (fault == Fault::Unplug) {
            unplugLocked();
            return;
        }
    }
    if (fault == Fault::NoAnswer) return;
    if (!waitUntil(arrival + latency, device)) return;

    WireAnswer wire;
    {
        std::lock_guard lock(mutex_);
        if (deviceEnd_ != device) return;
        std::uint8_t answer[kReportSize];
        if (!model_.answer(request, static_cast<std::size_t>(size), answer, !fault)) return;
        wire = ShapeAnswer(answer, fault);
    }
    ::send(device, wire.bytes, wire.size, MSG_NOSIGNAL);
}

ssize_t SimulatedAdapter::receiveRequest(int device, std::uint8_t* request, std::size_t capacity,
                                         Clock::time_point* arrival) {
    // The kernel stamps the request when the host sends it, so the latency counts from there and
    // not from when this thread woke up. The stamp is wall-clock time; its age is carried over to
    // the steady clock.
    iovec io{request, capacity};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t size = ::recvmsg(device, &message, 0);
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

bool SimulatedAdapter::waitUntil(Clock::time_point deadline, int device) {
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
        const auto sleep = left - kSpin;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(sleep).count();
        const timespec timeout{static_cast<time_t>(ns / 1'000'000'000),
                               static_cast<long>(ns % 1'000'000'000)};
        pollfd wakeup{wakeFd_, POLLIN, 0};
        if (::ppoll(&wakeup, 1, &timeout, nullptr) > 0) {
            drainWake();
            std::lock_guard lock(mutex_);
            if (stopping_ || deviceEnd_ != device) return false;
        }
    }
}

}  // namespace tarvik::sim
