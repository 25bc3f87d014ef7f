#pragma once

#include "platform/hid_report_io.h"

namespace tarvik {

// Opens the hidraw node an interface path names (hid_interface_path.h), in any letter case.
// The node must be a hidraw character device; anything else is refused before it is used.
class HidrawDeviceOpener : public ReportDeviceOpener {
  public:
    std::int32_t open(const std::string& interfacePath, ReportDirection direction,
                      ReportHandle* handle) override;
};

}  // namespace tarvik
