#pragma once

#include "platform/window_messages.h"

class QObject;

// Posted window messages on Qt's event loop: route() posts one event per message to a single
// dispatcher object of the main thread, which hands it to DeliverWindowMessage(). Qt keeps each
// sender's posting order; the handle registry drops messages for windows that are gone.
namespace tarvik::kit {

class QtWindowMessageRouter final : public WindowMessageRouter {
public:
    // Create on the main thread, after the QApplication.
    QtWindowMessageRouter();
    ~QtWindowMessageRouter() override;

    // Any thread.
    void route(const Message& message) override;

private:
    QObject* dispatcher_;
};

}  // namespace tarvik::kit
