#pragma once

#include <optional>
#include <string>

#include "sim/scenario.h"

// Where the simulated program finds its scenario: the file that TARVIK_SIM_SCENARIO names.
namespace tarvik::sim {

inline constexpr const char* kScenarioVariable = "TARVIK_SIM_SCENARIO";

// Reads and parses the scenario file at `path`. Returns nothing and sets `error` to one line
// naming the file when it cannot be read, is larger than any scenario needs to be (1 MiB), or
// does not parse (ParseScenario).
std::optional<Scenario> LoadScenarioFile(const std::string& path, std::string* error);

// LoadScenarioFile on the file TARVIK_SIM_SCENARIO names; an error naming the variable when it
// is not set or empty.
std::optional<Scenario> LoadScenarioFromEnvironment(std::string* error);

}  // namespace tarvik::sim
