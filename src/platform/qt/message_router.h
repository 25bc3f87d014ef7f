#pragma once

#include "platform/message_queue.h"
#include "platform/window_messages.h"

class QObject;

// Posted window messages on Qt's event loop.
//
// route() puts the message into one first-in first-out queue and posts a wake-up event to a
// single dispatcher object of the main thread; each wake-up delivers the messages queued by then,
// in order, through DeliverWindowMessage(), which drops messages for windows that are gone.
// The messages themselves never travel inside Qt events: they cross threads through the queue's
// own lock, so every sender's order holds and the hand-off is plain to thread checkers. A handler
// that runs a nested event loop (a modal run) lets later wake-ups deliver the rest, still in
// order.
namespace tarvik::kit {

// Posts an empty wake-up to the main thread's event loop, so that a nested loop started from
// inside the handling of a posted event also delivers the posted events already waiting (Qt's glib
// dispatcher otherwise hands it only events posted after it started). Main thread.
void WakePostedEvents();

class QtWindowMessageRouter final : public WindowMessageRouter {
public:
    // Create on the main thread, after the Qt application object.
    QtWindowMessageRouter();
    ~QtWindowMessageRouter() override;

    // Any thread.
    void route(const Message& message) override;

private:
    MessageQueue queue_;
    QObject* dispatcher_;
};

}  // namespace tarvik::kit
