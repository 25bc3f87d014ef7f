#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "cli/cli_options.h"
#include "cli/console.h"
#include "cli/outcome.h"
#include "platform/main_event_loop.h"

// The terminal program's road to the adapter, for report, upgrade and status: the same
// discovery, link worker, firmware and report code as the window program, with the terminal in
// place of the windows. The session is a window to the rest of the system: discovery's timer runs
// on it, and the link worker tells it the outcome of each job.
namespace tarvik::cli {

// Installs the device services the program reaches the adapter through (the real ones or the
// simulated adapter's), with `watcher` as the main loop. Returns 0, or an exit code with `error`
// set to one line.
using ServiceInstaller = std::function<int(DescriptorWatcher& watcher, std::string* error)>;

// Runs one adapter command on `loop` (installed as the window message router and timer service
// by the caller) until it ends. Before anything else it takes the single-instance lock
// `instanceLockName` that the window program takes too, and checks what can be checked without the adapter (the report's
// destination, whether an upgrade can be confirmed); only then are the device services installed.
// `stopRequestsCaught` tells whether StopRequests::Catch() succeeded, so that Ctrl-C reaches the
// session.
Outcome RunAdapterCommand(const CliOptions& options, MainEventLoop& loop, Console& console,
                          std::string_view instanceLockName, const ServiceInstaller& install,
                          bool stopRequestsCaught);

}  // namespace tarvik::cli
