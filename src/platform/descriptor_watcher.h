#pragma once

#include <functional>

// Watchable: a file descriptor on Linux, a waitable handle on Windows (the build picks the
// header: platform/linux/include or platform/win/include).
#include "platform/watchable.h"

// Watching file descriptors (on Windows: waitable handles) from the main thread's event loop.
namespace tarvik {

class DescriptorWatcher {
public:
    virtual ~DescriptorWatcher() = default;

    // Calls `onReadable` on the main thread each time `fd` has data to read (a handle: each time
    // it is signalled), until unwatch(fd). The callback is expected to read what is there (reset
    // the handle); otherwise it is called again. Returns false when it cannot be watched.
    virtual bool watchReadable(Watchable fd, std::function<void()> onReadable) = 0;

    // Stops watching `fd`; call it before the descriptor is closed.
    virtual void unwatch(Watchable fd) = 0;
};

}  // namespace tarvik
