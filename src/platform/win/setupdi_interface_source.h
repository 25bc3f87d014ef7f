#pragma once

#include <windows.h>

#include "platform/hid_interface_source.h"

namespace tarvik {

// The present HID device interfaces as the system's set-up services list them (SetupDi over the
// HID interface class), with their device interface paths in UTF-8.
class SetupDiInterfaceSource : public HidInterfaceSource {
  public:
    SetupDiInterfaceSource();

    HidInterfaceList makeList() override;
    bool enumInterface(HidInterfaceList list, std::uint32_t index) override;
    bool interfacePath(HidInterfaceList list, std::uint32_t index, std::string* path) override;
    void releaseList(HidInterfaceList list) override;

  private:
    GUID hidClass_{};
};

}  // namespace tarvik
