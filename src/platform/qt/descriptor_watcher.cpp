#include "platform/qt/descriptor_watcher.h"

#include <QSocketNotifier>

namespace tarvik {

QtDescriptorWatcher::QtDescriptorWatcher() = default;

QtDescriptorWatcher::~QtDescriptorWatcher() = default;

bool QtDescriptorWatcher::watchReadable(int fd, std::function<void()> onReadable) {
    if (fd < 0 || !onReadable) return false;
    auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    if (!notifier->isValid()) return false;
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                     [callback = std::move(onReadable)] { callback(); });
    unwatch(fd);
    notifiers_.emplace(fd, std::move(notifier));
    return true;
}

void QtDescriptorWatcher::unwatch(int fd) {
    auto it = notifiers_.find(fd);
    if (it == notifiers_.end()) return;
    // The callback may be running now (a callback that unwatches its own descriptor): the
    // notifier is disabled at once and deleted by the event loop afterwards.
    QSocketNotifier* notifier = it->second.release();
    notifiers_.erase(it);
    notifier->setEnabled(false);
    notifier->deleteLater();
}

}  // namespace tarvik
