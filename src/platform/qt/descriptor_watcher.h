#pragma once

#include <map>
#include <memory>

#include "platform/descriptor_watcher.h"

class QSocketNotifier;

// Watches descriptors with one QSocketNotifier each, on the thread that runs Qt's event loop
// (create and use it on the main thread, after the application object exists).
namespace tarvik {

class QtDescriptorWatcher final : public DescriptorWatcher {
public:
    QtDescriptorWatcher();
    ~QtDescriptorWatcher() override;
    QtDescriptorWatcher(const QtDescriptorWatcher&) = delete;
    QtDescriptorWatcher& operator=(const QtDescriptorWatcher&) = delete;

    bool watchReadable(int fd, std::function<void()> onReadable) override;
    void unwatch(int fd) override;

private:
    std::map<int, std::unique_ptr<QSocketNotifier>> notifiers_;
};

}  // namespace tarvik
