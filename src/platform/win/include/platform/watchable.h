#pragma once

// What the main thread's event loop watches on Windows (descriptor_watcher.h): a handle the
// system can wait on (an event, a waitable timer, console input), and the value that stands for
// none.
namespace tarvik {
using Watchable = void*;
inline constexpr Watchable kNoWatchable = nullptr;
}  // namespace tarvik
