#pragma once

#include <cstdint>
#include <span>

#include "platform/hid_interface_path.h"
#include "platform/hid_report_io.h"

namespace tarvik {

// Opens the hidraw node an interface path names (hid_interface_path.h), in any letter case.
// The node must be a hidraw character device of the USB identity the path carries, whose report
// descriptor declares the link's reports (CarriesReportChannel); anything else is refused with
// ENODEV before it is used. The descriptor also tells whether the reports are numbered.
class HidrawDeviceOpener : public ReportDeviceOpener {
  public:
    std::int32_t open(const std::string& interfacePath, ReportDirection direction,
                      ReportHandle* handle, ReportNumbering* numbering) override;
};

// Whether a hidraw node that says it belongs to USB device vendor:product and describes its
// reports with `descriptor` is the one an interface path with identity `expected` means, before
// anything is written to it: the identities must agree (a node's number can pass to another
// device between an unplug and its removal event), and the descriptor must declare the link's
// reports. Returns 0 with the node's report numbering, or ENODEV.
std::int32_t JudgeHidrawNode(const HidInterfaceIdentity& expected, std::uint16_t vendor,
                             std::uint16_t product, std::span<const std::uint8_t> descriptor,
                             ReportNumbering* numbering);

}  // namespace tarvik
