/*
 * A background thread plays the device: it waits for a request on the pipe, records it, hands it
 * to the test's handler and sends back what the handler returns. The test's side reaches the same
 * pipe through open(), and vanish() shuts it. One mutex guards the stop flag, the recorded
 * requests and handles and the open failures.
 */
#include "scripted_peer.h"

#include <cstdlib>

namespace tarvik::test {

ScriptedPeer::ScriptedPeer(Handler handler, ReportNumbering numbering)
    : handler_(std::move(handler)), numbering_(numbering) {
    // The pipe has to exist before the thread starts, because serve() uses it at once.
    if (sim::ReportPipe::Make(&pipe_, numbering) != 0) std::abort();
    thread_ = std::thread([this] { serve(); });
}

ScriptedPeer::~ScriptedPeer() {
    {
        // The flag is set before the signal is raised, so the woken thread finds it at the top of
        // its loop. The lock must be released before the join, or serve() could never take it and
        // the join would hang.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.raise();
    thread_.join();
}

std::int32_t ScriptedPeer::open(const std::string&, ReportDirection direction,
                                ReportHandle* handle, ReportNumbering* numbering) {
    std::lock_guard lock(mutex_);
    *numbering = numbering_;
    const int d = direction == ReportDirection::Write ? 0 : 1;
    *handle = kNoReportHandle;
    // A direction made to fail leaves the caller with kNoReportHandle and adds nothing to opened_.
    if (failing_[d]) return failError_[d];
    if (const std::int32_t r = pipe_->openHostEnd(direction, handle); r != 0) return r;
    opened_.push_back(*handle);
    return 0;
}

void ScriptedPeer::failOpen(ReportDirection direction, std::int32_t error) {
    std::lock_guard lock(mutex_);
    const int d = direction == ReportDirection::Write ? 0 : 1;
    failing_[d] = true;
    failError_[d] = error;
}

void ScriptedPeer::vanish() { pipe_->shut(); }

std::vector<Bytes> ScriptedPeer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<ReportHandle> ScriptedPeer::openedHandles() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

void ScriptedPeer::serve() {
    bool gone = false;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        if (gone) {
            // Vanished: nothing more to serve; wait for the stop.
            stop_.wait();
            continue;
        }
        const auto event = pipe_->waitForRequest(stop_);
        if (event == sim::ReportPipe::Event::kWoken) continue;
        std::uint8_t buffer[128];
        sim::Clock::time_point arrival;
        // An event that is neither a wake nor a request counts as zero bytes, which marks the
        // device as gone.
        const std::int64_t n = event == sim::ReportPipe::Event::kRequest
                                   ? pipe_->receive(buffer, sizeof buffer, &arrival)
                                   : 0;
        if (n < 0) continue;
        if (n == 0) {
            gone = true;
            continue;
        }
        Bytes request(buffer, buffer + n);
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        // The handler runs on this thread without the lock, so it may call requests() itself.
        const Bytes answer = handler_(request);
        if (!answer.empty()) pipe_->send(answer.data(), answer.size());
    }
}

Bytes Unnumbered(const Bytes& report65) {
    return Bytes(report65.begin() + 1, report65.end());
}

}  // namespace tarvik::test
