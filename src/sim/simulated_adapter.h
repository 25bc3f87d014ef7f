#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/hid_report_io.h"
#include "sim/adapter_model.h"
#include "sim/sim_faults.h"

// The simulated adapter: an AdapterModel served by its own thread over a SOCK_SEQPACKET socket
// pair, which keeps report boundaries as a hidraw node does. The link reaches it through the
// ReportDeviceOpener it provides, which opens only this adapter's own interface path: each open
// duplicates the host end of the pair. Unplugging shuts the device end, so host I/O on descriptors
// opened before fails as on a vanished hidraw node; plugging in again makes a new pair.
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
    // Keeps the whole flash in a file from now on (FlashModel::keepInFile). Returns 0 or errno.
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

    // Plugging. plug() returns 0 or the errno value of a socket pair that could not be made.
    std::int32_t plug();
    void unplug();
    std::int32_t replug();
    bool plugged() const;
    bool installationPending() const;

    // Requests received so far.
    std::uint64_t exchangeCount() const;

    // ReportDeviceOpener: ENOENT for any other path, and while unplugged. The adapter's reports
    // are not numbered.
    std::int32_t open(const std::string& interfacePath, ReportDirection direction, int* fd,
                      ReportNumbering* numbering) override;

  private:
    using Clock = std::chrono::steady_clock;

    void serve();
    void handleRequest(int device);
    // Receives one request and tells when the host sent it.
    static ssize_t receiveRequest(int device, std::uint8_t* request, std::size_t capacity,
                                  Clock::time_point* arrival);
    // Waits until `deadline`; false when the device was unplugged or the adapter stops meanwhile.
    bool waitUntil(Clock::time_point deadline, int device);
    void unplugLocked();
    void wake();
    void drainWake();

    const std::string interfacePath_;
    const int wakeFd_;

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
    int hostEnd_ = -1;
    int deviceEnd_ = -1;
    // Device ends shut by an unplug, closed by the adapter's thread once it no longer polls them.
    std::vector<int> retired_;
    bool stopping_ = false;

    std::thread thread_;
};

}  // namespace tarvik::sim
