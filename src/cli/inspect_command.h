#pragma once

#include <string>

#include "cli/console.h"
#include "cli/outcome.h"

// inspect REPORT: reads a test report file and shows what it holds. Needs no adapter.
namespace tarvik::cli {

// inspect --export FORMAT FILE: the enumeration data written for another tool instead.
struct InspectExport {
    std::string format;  // "pcapng", "umockdev" or "hid-recorder"
    std::string path;
    bool force = false;  // replace an existing file
};

// Shows the inspection (the listing on standard output, or with --json as part of the outcome's
// data) and returns the outcome. A file that cannot be read, is larger than any test report or
// does not hold a whole one is a failure; what it holds is shown all the same. Findings are not
// failures: a report that could be read is done. With `exportTo`, the report is written in that
// format (an existing file is refused unless `force`) and the outcome says where.
Outcome RunInspect(const std::string& path, Console& console,
                   const InspectExport* exportTo = nullptr);

}  // namespace tarvik::cli
