#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/adapter_model.h"
#include "sim/flash_model.h"
#include "sim/sim_faults.h"

// What the simulated program's adapter holds, how it misbehaves and when it is plugged in and
// pulled out, read from a JSON scenario (docs/scenario.md describes the format).
namespace tarvik::sim {

struct ScenarioFault {
    std::uint64_t exchange = 0;  // counted from the first plug-in, from 1
    Fault kind = Fault::NoAnswer;
};

struct Scenario {
    // Whether the adapter is ever plugged in. When it is, plugInAfter 0 means it is present from
    // the start (the start-up scan finds it); more means it arrives that long after the main loop
    // first runs.
    bool plugged = true;
    std::chrono::milliseconds plugInAfter{0};
    // How long after each plug-in the system is still installing the device.
    std::chrono::milliseconds installPending{0};

    std::uint8_t mode = 5;
    // The configuration block: laid out from `version`, unless `configBlock` gives it whole.
    std::array<std::uint8_t, 3> version{1, 1, 0};
    std::optional<std::vector<std::uint8_t>> configBlock;
    std::vector<std::uint8_t> infoBlock;
    std::vector<std::uint8_t> enumData;

    std::chrono::milliseconds latency{0};
    std::vector<ScenarioFault> faults;

    // From the first plug-in to the moment the adapter is pulled out; nothing means never.
    std::optional<std::chrono::milliseconds> unplugAfter;
    // From any unplug (timed or by an "unplug" fault) to the next plug-in; nothing means never.
    std::optional<std::chrono::milliseconds> replugAfter;

    // A scenario with every default: the diagnose firmware 1.1.0 in mode 5, present from the
    // start, information block bytes 0x00 to 0x3F and 100 bytes of enumeration data.
    Scenario();
};

// Reads a scenario from JSON text. `source` names the text (the file) in error messages. Returns
// nothing and sets `error` to one line naming the source and the offending key when the text is
// not valid JSON, or holds an unknown key, a value of the wrong type or out of range, bad hex
// digits, or keys that contradict each other.
std::optional<Scenario> ParseScenario(std::string_view text, std::string_view source,
                                      std::string* error);

// Gives the model what the scenario says the adapter holds and runs: working mode, configuration
// block, information block and enumeration data. Faults, timing and plugging are for whoever
// serves the model.
void LoadScenarioIntoModel(const Scenario& scenario, AdapterModel& model);

}  // namespace tarvik::sim
