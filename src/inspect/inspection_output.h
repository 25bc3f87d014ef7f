#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/inspection.h"

// The two forms of an inspection: a listing for people, and the same as data for scripts.
namespace tarvik::inspect {

// `file` is the report's bytes, `name` how the report is called in the heading.
std::string ListInspection(const Inspection& inspection, std::span<const std::uint8_t> file,
                           std::string_view name);

// The "Findings" section at the top of the listing, and the findings as data.
std::string ListFindings(const std::vector<Finding>& findings);
nlohmann::ordered_json FindingsJson(const std::vector<Finding>& findings);

nlohmann::ordered_json InspectionJson(const Inspection& inspection,
                                      std::span<const std::uint8_t> file, std::string_view name);

}  // namespace tarvik::inspect
