/*
 * Maps window handles to receivers and moves posted messages through the installed router to them.
 * Posting checks the handle and calls route(); delivery looks the handle up again, since the
 * window may have gone while the message waited. One mutex guards the registry, while the router
 * pointer is a separate atomic.
 */
#include "platform/window_messages.h"

#include <atomic>
#include <map>
#include <mutex>

namespace tarvik {
namespace {

struct WindowRegistry {
    std::mutex mutex;
    WindowHandle lastHandle = 0;
    std::map<WindowHandle, WindowMessageReceiver*> windows;
};

// Never destroyed: the worker thread may post while static destructors run.
WindowRegistry& registry() {
    static auto* instance = new WindowRegistry;
    return *instance;
}

std::atomic<WindowMessageRouter*> installedRouter{nullptr};

}  // namespace

void InstallWindowMessageRouter(WindowMessageRouter* router) { installedRouter.store(router); }

WindowHandle RegisterWindow(WindowMessageReceiver* receiver) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Incremented before use, so the first handle is 1 and 0 never names a window.
    const WindowHandle handle = ++r.lastHandle;
    r.windows.emplace(handle, receiver);
    return handle;
}

void UnregisterWindow(WindowHandle window) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.windows.erase(window);
}

bool WindowExists(WindowHandle window) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.windows.count(window) != 0;
}

bool PostWindowMessage(WindowHandle window, std::uint32_t number, std::uintptr_t wParam,
                       std::intptr_t lParam) {
    WindowMessageRouter* router = installedRouter.load();
    // WindowExists() releases the mutex before route() runs, so a router may use the registry
    // without deadlock.
    if (router == nullptr || !WindowExists(window)) return false;
    router->route(Message{window, number, wParam, lParam});
    return true;
}

bool DeliverWindowMessage(const Message& message) {
    WindowMessageReceiver* receiver = nullptr;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.windows.find(message.window);
        if (it == r.windows.end()) return false;
        receiver = it->second;
    }
    // Delivered outside the lock: the receiver may post, register or unregister windows.
    receiver->receiveMessage(message);
    return true;
}

bool QueuedWindowMessageRouter::dispatchOne(std::chrono::milliseconds timeout) {
    auto message = queue_.getFor(timeout);
    if (!message) return false;
    // The result is ignored: a message dropped because its window is gone still counts as taken.
    DeliverWindowMessage(*message);
    return true;
}

void QueuedWindowMessageRouter::dispatchPending() {
    // The count is read once: with three messages queued and a handler posting a fourth, the
    // fourth waits for a later call.
    for (std::size_t n = queue_.size(); n > 0; --n) {
        auto message = queue_.tryGet();
        // A handler that dispatches from the same queue can empty it before the count runs out.
        if (!message) return;
        DeliverWindowMessage(*message);
    }
}

}  // namespace tarvik
