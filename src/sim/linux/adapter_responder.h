#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "sim/adapter_model.h"
#include "sim/sim_faults.h"

// The simulated adapter's model answering on one descriptor that a real device path leads to:
// the master of a pseudo-terminal whose slave stands in for a hidraw node, or the gadget side of
// a USB HID function (/dev/hidg0). What the host writes arrives differently on the two, what the
// adapter sends back is the same: 64-byte input reports without an ID, as a device without
// numbered reports sends them (faults change that, ShapeAnswer()).
//
// One thread serves; nothing here is shared.
namespace tarvik::sim {

enum class RequestFraming {
    // A terminal passes the host's writes on as a byte stream: each request is the 65 bytes the
    // host wrote, report ID 0 first.
    Stream,
    // A HID gadget hands over one output report per read: the 64 body bytes, the host's ID 0
    // taken off on the way.
    Packets,
};

struct ResponderSettings {
    RequestFraming framing = RequestFraming::Stream;
    // Faults by exchange, counted from 1 as in the simulated adapter.
    std::map<std::uint64_t, Fault> faults;
    // How long each answer takes, counted from the request's arrival.
    std::chrono::milliseconds latency{0};
};

// How serving ended.
enum class ResponderEnd {
    Stopped,       // the stop descriptor became readable
    PulledOut,     // an "unplug" fault pulled the adapter out: it answers nothing any more
    DeviceFailed,  // the device failed or hung up (error())
};

class AdapterResponder {
  public:
    // Serves `model` on `device` until `stop` becomes readable. The descriptors stay the caller's;
    // `device` is switched to non-blocking mode so that a stop is never held up by a transfer.
    // `trace`, when given, receives one line per exchange.
    AdapterResponder(AdapterModel& model, int device, int stop, ResponderSettings settings,
                     std::function<void(const std::string& line)> trace = nullptr);

    ResponderEnd run();

    // Requests received so far; after a PulledOut end, the exchange that pulled it out.
    std::uint64_t exchangeCount() const { return exchanges_; }
    // The errno value of a DeviceFailed end (ENODEV when the device hung up or reported an error).
    int error() const { return error_; }

  private:
    enum class Wait { Ready, Stopped, Failed };

    // Waits until the device is ready for `events`, or until `deadline` when one is given.
    // Sets `error_` on failure.
    Wait waitFor(short events, const std::chrono::steady_clock::time_point* deadline);
    // Reads until one whole request is in `request_`; false when stopped or failed.
    bool receive(std::size_t* size);
    void handle(std::size_t size);
    // Sends one answer; an answer the device does not take is lost, as for a real adapter.
    bool send(const WireAnswer& wire);
    void trace(const std::string& line) const;

    AdapterModel& model_;
    const int device_;
    const int stop_;
    const ResponderSettings settings_;
    const std::function<void(const std::string&)> trace_;

    std::uint8_t request_[kReportSize] = {};
    std::size_t have_ = 0;
    std::uint64_t exchanges_ = 0;
    bool pulledOut_ = false;
    bool stopped_ = false;
    int error_ = 0;
};

}  // namespace tarvik::sim
