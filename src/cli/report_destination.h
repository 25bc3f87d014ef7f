#pragma once

#include <optional>
#include <string>

#include "report/report_name.h"

// Where the terminal program puts the test report.
namespace tarvik::cli {

struct Destination {
    std::optional<std::string> path;  // nothing when the report may not go there
    // Then why, in one line ("there is no folder x", "x already exists" ...), and what to do.
    std::string error;
    std::string advice;
    // Where the window program would refuse the same file with "Save File Failure(n)": n.
    int saveFailure = 0;
};

// `given` is the command's PATH: nothing means the default name in the current folder, and a
// folder means the default name inside it. Everything that can be known before the adapter is
// asked is checked here, so that no report is read only to be lost: the folder exists, takes new
// files (its permissions, a read-only mount, a file system that holds no files such as /proc),
// the name fits the file system, and an existing file is a regular file that is replaced only
// with `replace` and only when the user may write it.
Destination ResolveReportDestination(const std::optional<std::string>& given,
                                     const LocalDate& today, bool replace);

}  // namespace tarvik::cli
