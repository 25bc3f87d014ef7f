#pragma once

// What the main thread's event loop watches on Linux (descriptor_watcher.h): a file descriptor.
namespace tarvik {
using Watchable = int;
}
