#pragma once

#include <functional>

// Watching file descriptors from the main thread's event loop.
namespace tarvik {

class DescriptorWatcher {
public:
    virtual ~DescriptorWatcher() = default;

    // Calls `onReadable` on the main thread each time `fd` has data to read, until unwatch(fd).
    // The callback is expected to read what is there; otherwise it is called again. Returns false
    // when the descriptor cannot be watched.
    virtual bool watchReadable(int fd, std::function<void()> onReadable) = 0;

    // Stops watching `fd`; call it before the descriptor is closed.
    virtual void unwatch(int fd) = 0;
};

}  // namespace tarvik
