/*
 * Serves requests one after another: run() has receive() assemble a request, then handle() applies
 * the fault planned for it, lets the model answer and sends the result. Waiting goes through
 * waitFor(), which watches the stop descriptor as well. The helpers report an end through
 * stopped_, pulledOut_ and error_, which run() checks before each round; an answer lost to a write
 * error sets none of them, so serving goes on.
 */
#include "sim/linux/adapter_responder.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace tarvik::sim {
namespace {

using Clock = std::chrono::steady_clock;

int PollTimeout(const Clock::time_point* deadline) {
    if (deadline == nullptr) return -1;
    // Rounded up, because waitFor() takes a poll() timeout to mean the deadline has come: with 0.3
    // ms left, rounding down would pass 0 and end the wait early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

std::string Describe(std::uint64_t exchange, const std::uint8_t* request, std::size_t size) {
    char line[64];
    // Byte 1 is the low byte of the command code, after the report ID; a shorter request has none.
    if (size >= 2) {
        std::snprintf(line, sizeof line, "exchange %llu: command 0x%02X, %zu bytes: ",
                      static_cast<unsigned long long>(exchange), request[1], size);
    } else {
        std::snprintf(line, sizeof line,
                      "exchange %llu: %zu bytes: ", static_cast<unsigned long long>(exchange),
                      size);
    }
    return line;
}

}  // namespace

AdapterResponder::AdapterResponder(AdapterModel& model, int device, int stop,
                                   ResponderSettings settings,
                                   std::function<void(const std::string& line)> trace)
    : model_(model),
      device_(device),
      stop_(stop),
      settings_(std::move(settings)),
      trace_(std::move(trace)) {
    const int flags = ::fcntl(device_, F_GETFL);
    // The flag belongs to the open file description, so it also applies to the caller's use of the
    // descriptor and outlasts this object.
    if (flags >= 0) ::fcntl(device_, F_SETFL, flags | O_NONBLOCK);
}

ResponderEnd AdapterResponder::run() {
    while (!stopped_ && !pulledOut_ && error_ == 0) {
        std::size_t size = 0;
        if (!receive(&size)) break;
        handle(size);
    }
    if (stopped_) return ResponderEnd::Stopped;
    return pulledOut_ ? ResponderEnd::PulledOut : ResponderEnd::DeviceFailed;
}

AdapterResponder::Wait AdapterResponder::waitFor(short events, const Clock::time_point* deadline) {
    for (;;) {
        pollfd fds[2] = {{stop_, POLLIN, 0}, {device_, events, 0}};
        // Without events the device is not watched at all: a sleep that only a stop ends.
        const int n = ::poll(fds, events != 0 ? 2 : 1, PollTimeout(deadline));
        if (n < 0) {
            // The timeout is worked out afresh from the deadline, so a signal does not lengthen
            // the wait.
            if (errno == EINTR) continue;
            error_ = errno;
            return Wait::Failed;
        }
        // Looked at before the device, so a stop wins over a request that is waiting.
        if (fds[0].revents != 0) {
            stopped_ = true;
            return Wait::Stopped;
        }
        if (n == 0) return Wait::Ready;  // the deadline has come
        // Tested before the hang-up, so data that can still be read is taken first.
        if (fds[1].revents & events) return Wait::Ready;
        // Hung up or failed with nothing to read or room to write: the device has gone.
        error_ = (fds[1].revents & POLLNVAL) ? EBADF : ENODEV;
        return Wait::Failed;
    }
}

bool AdapterResponder::receive(std::size_t* size) {
    const bool stream = settings_.framing == RequestFraming::Stream;
    for (;;) {
        if (waitFor(POLLIN, nullptr) != Wait::Ready) return false;
        // A gadget's report comes without the ID the host wrote first; it was 0.
        std::uint8_t* into = stream ? request_ + have_ : request_ + 1;
        // A stream read asks for no more than the current request lacks: after 40 bytes it asks
        // for 25, and the next request's bytes stay in the terminal.
        const std::size_t room = stream ? kReportSize - have_ : kReportSize - 1;
        const ssize_t n = ::read(device_, into, room);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            error_ = errno;
            return false;
        }
        if (n == 0) {
            error_ = ENODEV;  // end of file: the other side has gone for good
            return false;
        }
        if (!stream) {
            // A short report gives a size below 65, which the model turns down.
            request_[0] = 0;
            *size = static_cast<std::size_t>(n) + 1;
            return true;
        }
        have_ += static_cast<std::size_t>(n);
        if (have_ == kReportSize) {
            have_ = 0;
            *size = kReportSize;
            return true;
        }
    }
}

void AdapterResponder::handle(std::size_t size) {
    const Clock::time_point arrival = Clock::now();
    const std::uint64_t k = ++exchanges_;
    const std::string what = Describe(k, request_, size);
    std::optional<Fault> fault;
    if (auto f = settings_.faults.find(k); f != settings_.faults.end()) fault = f->second;

    if (fault == Fault::Unplug) {
        pulledOut_ = true;
        trace(what + "pulled out");
        return;
    }
    // Returns before the model sees the request, so an erase or write is not carried out either.
    if (fault == Fault::NoAnswer) {
        trace(what + "no answer");
        return;
    }
    if (settings_.latency.count() > 0) {
        const Clock::time_point due = arrival + settings_.latency;
        // A stop during the delay drops the request before the model acts on it.
        if (waitFor(0, &due) != Wait::Ready) return;
    }
    std::uint8_t answer[kReportSize];
    // A fault that gets this far passes `verified` as false: a write still changes the flash but
    // does not count towards a complete firmware.
    if (!model_.answer(request_, size, answer, !fault)) {
        trace(what + "not a request the adapter answers");
        return;
    }
    const WireAnswer wire = ShapeAnswer(answer, fault);
    if (send(wire)) {
        trace(what + "answered with " + std::to_string(wire.size) + " bytes" +
              (fault ? " (" + std::string(FaultName(*fault)) + ")" : std::string()));
    }
}

bool AdapterResponder::send(const WireAnswer& wire) {
    std::size_t sent = 0;
    while (sent < wire.size) {
        const ssize_t n = ::write(device_, wire.bytes + sent, wire.size - sent);
        if (n >= 0) {
            // A terminal may take part of it; a gadget takes one whole report per write.
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN) {
            // On failure waitFor() has set stopped_ or error_, which ends run(); the write error
            // below sets neither.
            if (waitFor(POLLOUT, nullptr) != Wait::Ready) return false;
            continue;
        }
        // A gadget whose host has gone (unbound, unplugged) refuses the report: it is lost, and
        // the adapter goes on waiting for the next request.
        trace("answer lost: " + std::string(std::strerror(errno)));
        return false;
    }
    return true;
}

void AdapterResponder::trace(const std::string& line) const {
    if (trace_) trace_(line);
}

}  // namespace tarvik::sim
