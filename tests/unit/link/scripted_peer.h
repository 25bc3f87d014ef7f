#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/hid_report_io.h"
#include "sim/report_pipe.h"

// A device played by a test: a report pipe (sim/report_pipe.h) whose host end the link opens
// through this opener, and whose device end a thread serves by asking the test's handler for the
// bytes to send back (none: no answer). The device numbers its reports or not, as the test says;
// like the adapter, it does not unless told.
namespace tarvik::test {

using Bytes = std::vector<std::uint8_t>;

class ScriptedPeer : public ReportDeviceOpener {
  public:
    using Handler = std::function<Bytes(const Bytes& request)>;

    explicit ScriptedPeer(Handler handler, ReportNumbering numbering = ReportNumbering::Unnumbered);
    ~ScriptedPeer() override;
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    // Opens the host end for any path, except a direction the test made fail.
    std::int32_t open(const std::string& path, ReportDirection direction, ReportHandle* handle,
                      ReportNumbering* numbering) override;
    void failOpen(ReportDirection direction, std::int32_t error);

    // The device goes away: the pipe is shut.
    void vanish();

    // The requests received so far, in order.
    std::vector<Bytes> requests() const;

    // The handles handed out by open(), in order.
    std::vector<ReportHandle> openedHandles() const;

  private:
    void serve();

    Handler handler_;
    const ReportNumbering numbering_;
    std::shared_ptr<sim::ReportPipe> pipe_;
    sim::WakeSignal stop_;
    mutable std::mutex mutex_;
    bool stopping_ = false;
    std::vector<Bytes> requests_;
    std::vector<ReportHandle> opened_;
    bool failing_[2] = {false, false};
    std::int32_t failError_[2] = {0, 0};
    std::thread thread_;
};

// An answer the way a device without numbered reports sends it: the 64 body bytes, no ID (which
// the report pipe hands to a Windows reader with the ID 0 in front, as Windows does).
Bytes Unnumbered(const Bytes& report65);

}  // namespace tarvik::test
