#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/hid_report_io.h"
#include "sim/adapter_model.h"
#include "sim/report_pipe.h"
#include "sim/sim_faults.h"

// The simulated adapter: an AdapterModel served by its own thread over a ReportPipe (a socket
// pair on Linux, a named pipe on Windows), which keeps report boundaries as a HID device does. The
// link reaches it through the ReportDeviceOpener it provides, which opens only this adapter's own
// interface path: each open is a new handle on the pipe's host end. Unplugging shuts the pipe, so
// host I/O on handles opened before fails as on a vanished device; plugging in again makes a new
// pipe.
//
// Exchanges are counted from the first plug-in, starting at 1: a fault or a latency set for
// exchange k applies to the k-th request the adapter receives. Every setter may be called from any
// thread at any time; it takes effect from the next exchange.
namespace tarvik::sim {

class SimulatedAdapter : public ReportDeviceOpener {
  public:
    // Starts the adapter's thread; the adapter is not plugged in yet. By default it runs the
    // diagnose firmware 1.1.0 in diagnose mode and holds no enumeration data.
    SimulatedAdapter();
    ~SimulatedAdapter() override;
    SimulatedAdapter(const SimulatedAdapter&) = delete;
    SimulatedAdapter& operator=(const SimulatedAdapter&) = delete;

    // The interface path the adapter is known by (it carries VID_0E3A&PID_B370).
    const std::string& interfacePath() const { return interfacePath_; }

    // What the adapter holds and runs.
    void setWorkingMode(std::uint8_t mode);
    std::uint8_t workingMode() const;
    void setOtherFirmwareMode(std::uint8_t mode);
    void setEnumerationData(std::vector<std::uint8_t> data);
    void setFirmwareVersion(std::uint8_t major, std::uint8_t minor, std::uint8_t patch);
    void loadFlash(std::uint32_t address, const std::vector<std::uint8_t>& bytes);
    std::vector<std::uint8_t> readFlash(std::uint32_t address, std::uint32_t length) const;
    // Runs `edit` on the model under the adapter's lock, between exchanges.
    void editModel(const std::function<void(AdapterModel&)>& edit);
    // Keeps the whole flash in a file from now on (FlashModel::keepInFile). Returns 0 or the
    // system's error code.
    std::int32_t keepFlashInFile(const std::string& path);

    // Faults and timing.
    void setFault(std::uint64_t exchange, Fault fault);
    void setLatency(std::chrono::microseconds latency);
    void setLatencyAt(std::uint64_t exchange, std::chrono::microseconds latency);
    // For this long after each plug-in the system is still installing the device.
    void setInstallationPendingTime(std::chrono::milliseconds time);

    // Told each time the adapter is plugged in (true) or pulled out (false), in the order the
    // changes happen, on whichever thread made the change: the caller of plug()/unplug(), or the
    // adapter's own thread when an "unplug" fault pulls it out. It runs under the adapter's lock,
    // so it must neither call the adapter nor block. nullptr removes it.
    using PlugListener = std::function<void(bool plugged)>;
    void setPlugListener(PlugListener listener);

    // Plugging. plug() returns 0 or the system's error code of a pipe that could not be made.
    std::int32_t plug();
    void unplug();
    std::int32_t replug();
    bool plugged() const;
    bool installationPending() const;

    // Requests received so far.
    std::uint64_t exchangeCount() const;

    // ReportDeviceOpener: kErrorFileNotFound for any other path, and while unplugged. The
    // adapter's reports are not numbered.
    std::int32_t open(const std::string& interfacePath, ReportDirection direction,
                      ReportHandle* handle, ReportNumbering* numbering) override;

  private:
    void serve();
    void handleRequest(const std::shared_ptr<ReportPipe>& pipe);
    // Waits until `deadline`; false when the device was unplugged or the adapter stops meanwhile.
    bool waitUntil(Clock::time_point deadline, const std::shared_ptr<ReportPipe>& pipe);
    void unplugLocked();

    const std::string interfacePath_;
    WakeSignal wake_;

    mutable std::mutex mutex_;
    AdapterModel model_;
    std::map<std::uint64_t, Fault> faults_;
    std::map<std::uint64_t, std::chrono::microseconds> latencyAt_;
    std::chrono::microseconds latency_{0};
    std::chrono::milliseconds pendingTime_{0};
    std::uint64_t exchanges_ = 0;
    bool plugged_ = false;
    PlugListener plugListener_;
    Clock::time_point plugTime_{};
    // The pipe while plugged in. The adapter's thread holds its own reference while it waits on
    // the pipe, so a pipe shut by an unplug goes only once that wait is over.
    std::shared_ptr<ReportPipe> pipe_;
    bool stopping_ = false;

    std::thread thread_;
};

}  // namespace tarvik::sim
