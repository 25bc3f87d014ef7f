#pragma once

#include <chrono>
#include <functional>
#include <map>

#include "platform/descriptor_watcher.h"

// A main loop for tests: watches descriptors with poll() and calls their callbacks on the test's
// thread, the way Qt's loop does in the program.
namespace tarvik::sim {

class PollLoop final : public DescriptorWatcher {
  public:
    bool watchReadable(int fd, std::function<void()> onReadable) override;
    void unwatch(int fd) override;

    // Runs until `done` holds. Returns false when it did not within `limit`, a bound generous
    // enough that only a fault reaches it.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::seconds limit = std::chrono::seconds(30));

  private:
    std::map<int, std::function<void()>> watched_;
};

}  // namespace tarvik::sim
