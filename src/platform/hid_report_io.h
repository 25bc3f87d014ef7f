#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Moving 65-byte HID reports over file descriptors, with time limits.
//
// A report is 65 bytes, byte 0 the report ID. Results are 0, an errno value, or kWaitTimeout (258)
// when the transfer did not complete within its limit. Every call is complete when it returns:
// nothing of a transfer is left pending. A limit is measured on the monotonic clock and never
// ends early; it ends late by the kernel's timer slack and the scheduler's delay, well under a
// millisecond on an idle machine.
namespace tarvik {

inline constexpr std::size_t kReportSize = 65;

enum class ReportDirection { Write, Read };

// How a device delivers its input reports. A device whose report descriptor declares no report
// IDs delivers each one without an ID byte (hidraw does not add one); a numbered device delivers
// the ID first.
enum class ReportNumbering { Unnumbered, Numbered };

// Opens the devices the link talks to. The product opens hidraw nodes named by interface paths
// (hid_interface_path.h); the simulated program installs one that reaches only its simulated
// adapter.
class ReportDeviceOpener {
public:
    virtual ~ReportDeviceOpener() = default;
    // Opens the device an interface path names, for one direction. Returns 0 with a descriptor in
    // `fd` and how the device numbers its reports in `numbering`, or an errno value (ENOENT when
    // the path names no device).
    virtual std::int32_t open(const std::string& interfacePath, ReportDirection direction, int* fd,
                              ReportNumbering* numbering) = 0;
};

// Installs the process's opener; nullptr restores the hidraw one. Install before the link worker
// starts.
void InstallReportDeviceOpener(ReportDeviceOpener* opener);
ReportDeviceOpener& CurrentReportDeviceOpener();

// Writes one report. `moved` receives the number of bytes the device took.
//
// The limit holds for a device that can refuse to take a report at once (a socket standing in for
// one). A hidraw node always polls writable and its write() does not return before the device has
// taken the report or the kernel has given up: a USB HID device is given 5 seconds, after which
// the write fails with ETIMEDOUT (110), returned unchanged. Such a write cannot be abandoned
// earlier without leaving it pending, so on a hidraw node the kernel's limit is the one that
// counts.
std::int32_t WriteReportTo(int fd, const std::uint8_t* report, int timeoutMs, std::uint32_t* moved);

// Reads one input report into a 65-byte buffer, byte 0 the report ID. An unnumbered device's
// report arrives without the ID, so the 0 is put in front of whatever arrived: `moved` is 65 for a
// whole 64-byte report, less for a shorter one, and 66 for one longer than 64 bytes (of which the
// buffer holds the first 65). A numbered device's report is taken as it arrives, ID first.
std::int32_t ReadReportFrom(int fd, ReportNumbering numbering, std::uint8_t* report, int timeoutMs,
                            std::uint32_t* moved);

// Closes a descriptor. Returns 0 or an errno value.
std::int32_t CloseReportDevice(int fd);

}  // namespace tarvik
