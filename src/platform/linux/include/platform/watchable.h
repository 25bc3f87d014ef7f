#pragma once

// What the main thread's event loop watches on Linux (descriptor_watcher.h): a file descriptor,
// and the value that stands for none.
namespace tarvik {
using Watchable = int;
inline constexpr Watchable kNoWatchable = -1;
}  // namespace tarvik
