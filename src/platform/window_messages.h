#pragma once

#include <chrono>
#include <cstdint>

#include "platform/message.h"
#include "platform/message_queue.h"

// Window handles and posted window messages.
//
// Windows live on the main thread. Any thread may post a message to a window handle; the
// installed router queues it for the main thread, which delivers it through the handle registry
// in posting order. A message whose window has been unregistered meanwhile is dropped: it never
// reaches a dangling object.
namespace tarvik {

// Receives the messages delivered to one window, on the main thread.
class WindowMessageReceiver {
public:
    virtual ~WindowMessageReceiver() = default;
    virtual void receiveMessage(const Message& message) = 0;
};

// Carries posted messages to the main thread. The kit installs one that rides on Qt's event loop;
// tests install a plain queue or a recorder.
class WindowMessageRouter {
public:
    virtual ~WindowMessageRouter() = default;
    // Called from any thread. Must not block on the main thread.
    virtual void route(const Message& message) = 0;
};

// Installs the process's router (nullptr uninstalls it). Call before any thread posts.
void InstallWindowMessageRouter(WindowMessageRouter* router);

// Gives `receiver` a new, never reused handle. Main thread.
WindowHandle RegisterWindow(WindowMessageReceiver* receiver);

// Forgets the handle; messages still queued for it are dropped on delivery. Main thread.
void UnregisterWindow(WindowHandle window);

// True while the handle is registered. Any thread.
bool WindowExists(WindowHandle window);

// Queues a message for a window. Returns false, and queues nothing, when the handle is not a
// registered window or no router is installed. Any thread.
bool PostWindowMessage(WindowHandle window, std::uint32_t number, std::uintptr_t wParam,
                       std::intptr_t lParam);

// Hands a routed message to its window if the window still exists. Returns whether it was
// delivered. Main thread.
bool DeliverWindowMessage(const Message& message);

// The plain main-thread loop: posted messages wait in a queue until the owning thread takes and
// delivers them. Used where no Qt event loop runs.
class QueuedWindowMessageRouter : public WindowMessageRouter {
public:
    void route(const Message& message) override { queue_.post(message); }

    // Takes one message, waiting up to `timeout`, and delivers it. Returns whether one was taken.
    bool dispatchOne(std::chrono::milliseconds timeout);

    // Delivers every message queued now, without waiting.
    void dispatchPending();

    MessageQueue& queue() { return queue_; }

private:
    MessageQueue queue_;
};

}  // namespace tarvik
