#include "platform/qt/message_router.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace tarvik::kit {
namespace {

const QEvent::Type kWakeUp = static_cast<QEvent::Type>(QEvent::registerEventType());

class Dispatcher final : public QObject {
public:
    explicit Dispatcher(MessageQueue& queue) : queue_(queue) {}

    bool event(QEvent* event) override {
        if (event->type() != kWakeUp) return QObject::event(event);
        // Only what is queued now; messages posted meanwhile come with their own wake-up.
        for (std::size_t n = queue_.size(); n > 0; --n) {
            const auto message = queue_.tryGet();
            if (!message) break;
            // The handler may run a nested event loop (a modal run). Qt's glib dispatcher hands
            // such a loop only events posted after the one being handled, so the wake-ups of the
            // messages still waiting would sit until something new is posted. A fresh wake-up
            // lets the nested loop deliver them.
            if (queue_.size() > 0) WakePostedEvents();
            DeliverWindowMessage(*message);
        }
        return true;
    }

private:
    MessageQueue& queue_;
};

QObject* wakeTarget = nullptr;

}  // namespace

void WakePostedEvents() {
    if (wakeTarget != nullptr) QCoreApplication::postEvent(wakeTarget, new QEvent(kWakeUp));
}

QtWindowMessageRouter::QtWindowMessageRouter() : dispatcher_(new Dispatcher(queue_)) {
    wakeTarget = dispatcher_;
}

QtWindowMessageRouter::~QtWindowMessageRouter() {
    if (wakeTarget == dispatcher_) wakeTarget = nullptr;
    delete dispatcher_;
}

void QtWindowMessageRouter::route(const Message& message) {
    queue_.post(message);
    // A plain Qt event: nothing of ours inside it crosses the threads.
    QCoreApplication::postEvent(dispatcher_, new QEvent(kWakeUp));
}

}  // namespace tarvik::kit
