#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/hid_interface_source.h"
#include "sim/simulated_adapter.h"

// The HID interfaces present in the simulated program: the simulated adapter's interface, while
// it is plugged in. Main thread.
namespace tarvik::sim {

class SimulatedInterfaceSource final : public HidInterfaceSource {
  public:
    explicit SimulatedInterfaceSource(const SimulatedAdapter& adapter) : adapter_(adapter) {}

    HidInterfaceList makeList() override;
    bool enumInterface(HidInterfaceList list, std::uint32_t index) override;
    bool interfacePath(HidInterfaceList list, std::uint32_t index, std::string* path) override;
    void releaseList(HidInterfaceList list) override;

  private:
    const std::vector<std::string>* find(HidInterfaceList list) const;

    const SimulatedAdapter& adapter_;
    HidInterfaceList lastList_ = 0;
    // Each list holds the paths present when it was made.
    std::map<HidInterfaceList, std::vector<std::string>> lists_;
};

}  // namespace tarvik::sim
