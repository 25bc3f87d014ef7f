/*
 * Moves window messages through Qt's event queue: route() wraps a copy of the message in a custom
 * event, and the dispatcher unwraps it when the loop delivers the event.
 */
#include "kit/qt_message_router.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace tarvik::kit {
namespace {

const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class MessageEvent final : public QEvent {
public:
    explicit MessageEvent(const Message& message) : QEvent(kMessageEvent), message(message) {}
    Message message;
};

class Dispatcher final : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() != kMessageEvent) return QObject::event(event);
        DeliverWindowMessage(static_cast<MessageEvent*>(event)->message);
        return true;
    }
};

}  // namespace

QtWindowMessageRouter::QtWindowMessageRouter() : dispatcher_(new Dispatcher) {}

QtWindowMessageRouter::~QtWindowMessageRouter() { delete dispatcher_; }

void QtWindowMessageRouter::route(const Message& message) {
    // postEvent() takes ownership of the event, so it must come from the heap and is not deleted
    // here.
    QCoreApplication::postEvent(dispatcher_, new MessageEvent(message));
}

}  // namespace tarvik::kit
