#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Moving 65-byte HID reports over the system's device handles, with time limits.
//
// A report is 65 bytes, byte 0 the report ID. Results are 0, an operating-system error code
// (platform/os_errors.h), or kWaitTimeout (258) when the transfer did not complete within its
// limit. Every call is complete when it returns: nothing of a transfer is left pending. A limit is
// measured on the monotonic clock and never ends early; it ends late by the timer slack and the
// scheduler's delay, well under a millisecond on an idle machine.
//
// Linux: hidraw nodes (or a socket standing in for one) as file descriptors, poll() for the time
// limits. Windows: HID device interfaces (or a named pipe standing in for one) opened for
// overlapped I/O, the limits as waits on the transfer's event, a late transfer cancelled.
namespace tarvik {

inline constexpr std::size_t kReportSize = 65;

// A device opened for one direction: a file descriptor on Linux, a HANDLE on Windows. -1 (the
// value of INVALID_HANDLE_VALUE as well) is no device.
using ReportHandle = std::intptr_t;
inline constexpr ReportHandle kNoReportHandle = -1;

enum class ReportDirection { Write, Read };

// How a device delivers its input reports. A device whose report descriptor declares no report
// IDs delivers each one without an ID byte on Linux (hidraw does not add one); a numbered device
// delivers the ID first. Windows hands every report over with its ID in front, as Numbered.
enum class ReportNumbering { Unnumbered, Numbered };

// Opens the devices the link talks to. The product opens the HID interfaces its paths name
// (hidraw nodes behind hid_interface_path.h's names on Linux, device interface paths on
// Windows); the simulated program installs one that reaches only its simulated adapter.
class ReportDeviceOpener {
public:
    virtual ~ReportDeviceOpener() = default;
    // Opens the device an interface path names, for one direction. Returns 0 with the device in
    // `handle` and how it numbers its reports in `numbering`, or the system's error code
    // (kErrorFileNotFound or kErrorPathNotFound when the path names no device), leaving
    // kNoReportHandle in `handle`.
    virtual std::int32_t open(const std::string& interfacePath, ReportDirection direction,
                              ReportHandle* handle, ReportNumbering* numbering) = 0;
};

// Installs the process's opener; nullptr restores the system's own. Install before the link
// worker starts.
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
std::int32_t WriteReportTo(ReportHandle handle, const std::uint8_t* report, int timeoutMs,
                           std::uint32_t* moved);

// Reads one input report into a 65-byte buffer, byte 0 the report ID. An unnumbered device's
// report arrives without the ID, so the 0 is put in front of whatever arrived: `moved` is 65 for a
// whole 64-byte report, less for a shorter one, and 66 for one longer than 64 bytes (of which the
// buffer holds the first 65). A numbered device's report is taken as it arrives, ID first.
std::int32_t ReadReportFrom(ReportHandle handle, ReportNumbering numbering, std::uint8_t* report,
                            int timeoutMs,
                            std::uint32_t* moved);

// Closes a device. Returns 0 or the system's error code.
std::int32_t CloseReportDevice(ReportHandle handle);

}  // namespace tarvik
