#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Moving 65-byte HID reports over file descriptors, with time limits.
//
// A report is 65 bytes, byte 0 the report ID. Results are 0, an errno value, or kWaitTimeout (258)
// when the transfer did not complete within its limit. Every call is complete when it returns:
// nothing of a transfer is left pending.
namespace tarvik {

inline constexpr std::size_t kReportSize = 65;

enum class ReportDirection { Write, Read };

// Opens the devices the link talks to. The product opens hidraw nodes named by interface paths
// (hid_interface_path.h); the simulated program installs one that reaches only its simulated
// adapter.
class ReportDeviceOpener {
public:
    virtual ~ReportDeviceOpener() = default;
    // Opens the device an interface path names, for one direction. Returns 0 and a descriptor in
    // `fd`, or an errno value (ENOENT when the path names no device).
    virtual std::int32_t open(const std::string& interfacePath, ReportDirection direction,
                              int* fd) = 0;
};

// Installs the process's opener; nullptr restores the hidraw one. Install before the link worker
// starts.
void InstallReportDeviceOpener(ReportDeviceOpener* opener);
ReportDeviceOpener& CurrentReportDeviceOpener();

// Writes one report. `moved` receives the number of bytes the device took.
std::int32_t WriteReportTo(int fd, const std::uint8_t* report, int timeoutMs, std::uint32_t* moved);

// Reads one input report into a 65-byte buffer. A device without numbered reports delivers 64
// bytes without the ID; the 0 is put back in front, so `moved` is 65 for a whole report.
std::int32_t ReadReportFrom(int fd, std::uint8_t* report, int timeoutMs, std::uint32_t* moved);

// Closes a descriptor. Returns 0 or an errno value.
std::int32_t CloseReportDevice(int fd);

}  // namespace tarvik
