#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "report/report_file.h"
#include "report/report_name.h"

// Where the terminal program puts the test report, and how it gets there whole.
namespace tarvik::cli {

struct Destination {
    std::optional<std::string> path;  // nothing when the report may not go there
    std::string error;                // then one line saying why
};

// `given` is the command's PATH: nothing means the default name in the current folder, and a
// folder means the default name inside it. An existing file is refused unless `replace`, and so
// is a path whose folder does not exist, before the adapter is asked for anything.
Destination ResolveReportDestination(const std::optional<std::string>& given,
                                     const LocalDate& today, bool replace);

// Writes the report (`block`, then `data`) into a new file in the destination's
// folder and then moves it to `path`, so that the report appears whole or not at all and nothing
// is left behind on failure. Without `replace` an existing file is never replaced, not even one
// that appeared meanwhile (EEXIST). Returns 0 or the errno of the step that failed.
int SaveReportFile(const std::string& path, InfoBlock block, std::span<const std::uint8_t> data,
                   bool replace);

}  // namespace tarvik::cli
