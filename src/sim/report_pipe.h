#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/hid_report_io.h"

// The connection a simulated device is reached through, keeping report boundaries as a HID
// device does: a SOCK_SEQPACKET socket pair on Linux, a message-mode named pipe on Windows. The
// link opens the host end through a ReportDeviceOpener and moves reports with the platform's
// report I/O, exactly as on a real device; the device's own thread serves the device end.
//
// What reaches the host is what the system's HID driver would hand over. A device without
// numbered reports answers without an ID byte: hidraw passes such a report on as it is, while on
// Windows every input report carries its ID in front, so there each answer arrives with a 0 put
// before it (a 64-byte answer as 65 bytes with ID 0). A numbered device's answers carry their ID
// already and arrive as they are sent on both systems.
namespace tarvik::sim {

using Clock = std::chrono::steady_clock;

// Wakes a device's thread out of its waits. Any thread may raise it; the next wait of the device
// thread returns (at once when it was raised before), and that wait takes the signal.
class WakeSignal {
  public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    void raise();
    // Blocks until the signal is raised and takes it.
    void wait();

    // The system's object behind the signal, for the waits in the pipe's own file.
    std::intptr_t native() const { return native_; }

  private:
    std::intptr_t native_;
};

// Sleeps until `deadline` unless `wake` is raised before. Returns false when woken. The device
// thread's timing: a latency of 1 ms comes out as 1 ms, not as the next timer tick.
bool SleepUntil(Clock::time_point deadline, WakeSignal& wake);

class ReportPipe {
  public:
    // Makes a connected pair for a device that numbers its reports or not. Returns 0 or the
    // system's error code.
    static std::int32_t Make(std::shared_ptr<ReportPipe>* pipe,
                             ReportNumbering numbering = ReportNumbering::Unnumbered);
    ~ReportPipe();
    ReportPipe(const ReportPipe&) = delete;
    ReportPipe& operator=(const ReportPipe&) = delete;

    // Host side, any thread: a new handle on the host end, for one direction. A reader opened
    // anew first drops the answers an earlier reader left unread, as a new hidraw reader receives
    // only reports that arrive after it opened. Returns 0 or the system's error code
    // (kErrorDeviceGone once the pipe is shut).
    std::int32_t openHostEnd(ReportDirection direction, ReportHandle* handle);

    // The device is pulled out: from now on I/O on every host handle fails as on a device that
    // has gone, and the device side's wait ends with kGone. Any thread.
    void shut();

    // Device side, the device's thread only.
    enum class Event { kRequest, kWoken, kGone };
    // Waits until a request has arrived, `wake` is raised, or the pipe is shut.
    Event waitForRequest(WakeSignal& wake);
    // Takes the request waitForRequest() reported: at most `capacity` bytes. Returns its size, or
    // -1 when there is none; `arrival` tells when the host sent it, as closely as the system says.
    std::int64_t receive(std::uint8_t* request, std::size_t capacity, Clock::time_point* arrival);
    // Sends one answer; one the host end can no longer take is dropped.
    void send(const std::uint8_t* bytes, std::size_t size);

  private:
    struct Ends;
    explicit ReportPipe(std::unique_ptr<Ends> ends);
    std::unique_ptr<Ends> ends_;
};

}  // namespace tarvik::sim
