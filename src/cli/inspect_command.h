#pragma once

#include <string>

#include "cli/console.h"
#include "cli/outcome.h"

// inspect REPORT: reads a test report file and shows what it holds. Needs no adapter.
namespace tarvik::cli {

// Shows the inspection (the listing on standard output, or with --json as part of the outcome's
// data) and returns the outcome. A file that cannot be read, is larger than any test report or
// does not hold a whole one is a failure; what it holds is shown all the same.
Outcome RunInspect(const std::string& path, Console& console);

}  // namespace tarvik::cli
