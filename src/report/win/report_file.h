#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "report/report_file.h"

// What Windows adds to the report file for the terminal program.
namespace tarvik {

// Writes the report (as WriteReportFile) into a new file beside `path` and moves it there only
// when it is complete, without ever replacing a file: one that is there, or appears meanwhile,
// gives ERROR_ALREADY_EXISTS and stays as it was. Nothing is left behind on failure. Returns 0 or
// the system's error code.
int WriteNewReportFile(const std::string& path, InfoBlock block,
                       std::span<const std::uint8_t> data);

}  // namespace tarvik
