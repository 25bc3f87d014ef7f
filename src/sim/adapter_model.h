#pragma once

#include <cstdint>
#include <vector>

#include "platform/hid_report_io.h"
#include "sim/flash_model.h"

// What the simulated adapter is and how it answers its six commands. No I/O and no threads here:
// SimulatedAdapter serves it over a descriptor and guards it with its lock.
//
// Working mode: 5 is diagnose mode (enumeration data available), 3 asks for the firmware to be
// written again, anything else is other firmware. After an erase of the firmware region the
// adapter, from its next plug-in, runs what was written since: the diagnose firmware (mode 5) when
// the whole region was written and verified and its configuration block says 1.1.0, other
// firmware when it says anything else, and mode 3 while the region is incomplete.
namespace tarvik::sim {

// Command codes as the adapter knows them.
inline constexpr std::uint32_t kCmdErase = 0x55;
inline constexpr std::uint32_t kCmdReadFlash = 0x56;
inline constexpr std::uint32_t kCmdWriteFlash = 0x57;
inline constexpr std::uint32_t kCmdRunStatus = 0x5D;
inline constexpr std::uint32_t kCmdReadEnumData = 0x5E;
inline constexpr std::uint32_t kCmdEnumDataSize = 0x5F;
// Answer codes: done for a transfer, done for an erase, and refused.
inline constexpr std::uint32_t kAnswerDone = 0x58;
inline constexpr std::uint32_t kAnswerErased = 0x59;
inline constexpr std::uint32_t kAnswerRefused = 0x4E;

// The simulator's own copy of the modes and of the diagnose firmware's version, kept apart from
// the program's protocol table (link/link_protocol.h) on purpose: the simulated adapter plays the
// device, so a wrong number in the program's table shows as a failing test instead of being
// mirrored by its peer.
inline constexpr std::uint8_t kModeRecover = 3;
inline constexpr std::uint8_t kModeDiagnose = 5;
inline constexpr std::uint8_t kModeOtherFirmware = 1;
inline constexpr std::uint8_t kDiagnoseFirmwareVersion[3] = {1, 1, 0};
inline constexpr std::uint32_t kMaxEnumDataSize = 0xFFFF;

// Lays a configuration block saying major.minor.patch into flash at 0x0801FFC0: marker 0x55, the
// version, the firmware start address, 0xFF fill, marker 0xAA.
void WriteConfigBlock(FlashModel& flash, std::uint8_t major, std::uint8_t minor,
                      std::uint8_t patch);

class AdapterModel {
  public:
    AdapterModel();

    FlashModel& flash() { return flash_; }
    const FlashModel& flash() const { return flash_; }

    std::uint8_t workingMode() const { return mode_; }
    void setWorkingMode(std::uint8_t mode) { mode_ = mode; }
    // The mode that firmware other than the diagnose firmware reports once installed.
    void setOtherFirmwareMode(std::uint8_t mode) { otherFirmwareMode_ = mode; }
    // At most 65,535 bytes; more are cut off.
    void setEnumerationData(std::vector<std::uint8_t> data);

    // Called at each plug-in: the adapter starts whatever firmware the region holds.
    void pluggedIn();

    // Answers one request. `request` holds `size` bytes as the host wrote them; `answer` receives
    // the 65-byte answer with report ID 0. Returns false when the request is not one the adapter
    // answers (a malformed report). `verified` is false when the answer will not reach the host
    // intact: a write then does not count towards a complete firmware image.
    bool answer(const std::uint8_t* request, std::size_t size, std::uint8_t (&answer)[kReportSize],
                bool verified);

  private:
    void erase(const std::uint8_t* params, std::uint32_t count,
               std::uint8_t (&answer)[kReportSize]);
    void write(std::uint32_t address, const std::uint8_t* data, std::uint32_t length,
               std::uint8_t (&answer)[kReportSize], bool verified);
    bool firmwareRegionComplete() const { return coveredBytes_ == kFirmwareSize; }
    bool configBlockSaysDiagnoseFirmware() const;

    FlashModel flash_;
    std::uint8_t mode_ = kModeDiagnose;
    std::uint8_t otherFirmwareMode_ = kModeOtherFirmware;
    std::vector<std::uint8_t> enumData_;
    // Since the last erase of the firmware region: which of its bytes were written and verified.
    bool firmwareErased_ = false;
    std::vector<bool> covered_;
    std::uint32_t coveredBytes_ = 0;
};

}  // namespace tarvik::sim
