#pragma once

// Ending the process.
namespace tarvik {

// Ends the process at once with `code`: standard streams are flushed, no static destructor or
// exit handler runs, so nothing races the worker thread. Files the program wrote must be closed
// before; mapped files stay as the process left them.
[[noreturn]] void ExitProcessNow(int code);

}  // namespace tarvik
