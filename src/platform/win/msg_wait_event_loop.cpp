#include "platform/win/msg_wait_event_loop.h"

#include <vector>

namespace tarvik {

MsgWaitEventLoop::MsgWaitEventLoop()
    : wakeEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    if (wakeEvent_ == nullptr) startError_ = static_cast<std::int32_t>(GetLastError());
}

MsgWaitEventLoop::~MsgWaitEventLoop() {
    if (wakeEvent_ != nullptr) CloseHandle(wakeEvent_);
}

bool MsgWaitEventLoop::watchReadable(Watchable handle, std::function<void()> onSignalled) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !onSignalled) return false;
    if (watched_.count(handle) == 0 && watched_.size() + 2 > MAXIMUM_WAIT_OBJECTS) return false;
    watched_[handle] = std::move(onSignalled);
    return true;
}

void MsgWaitEventLoop::unwatch(Watchable handle) {
    watched_.erase(handle);
}

void MsgWaitEventLoop::wake() {
    SetEvent(wakeEvent_);
}

void MsgWaitEventLoop::runCallback(HANDLE handle) {
    // A callback may unwatch handles, its own too: the entry is looked up afresh and the callback
    // called from a copy.
    const auto it = watched_.find(handle);
    if (it == watched_.end()) return;
    const std::function<void()> callback = it->second;
    callback();
}

void MsgWaitEventLoop::dispatchThreadMessages() {
    // Messages for the thread's own windows (and messages sent to them from other threads, which
    // PeekMessageW delivers on its way). Nothing of the system's own logic is posted here: the
    // system's window messages go through the loop's queue.
    MSG message;
    while (!quitting_ && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

int MsgWaitEventLoop::run() {
    quitting_ = false;
    return runUntil(nullptr);
}

int MsgWaitEventLoop::runUntil(const std::function<bool()>& ended) {
    if (startError_ != 0) return startError_;
    while (!quitting_ && !(ended && ended())) {
        std::vector<HANDLE> handles{wakeEvent_};
        for (const auto& [handle, callback] : watched_) handles.push_back(handle);
        const int timeout = waitTimeoutMs();
        const DWORD count = static_cast<DWORD>(handles.size());
        // MWMO_INPUTAVAILABLE: a message already in the queue wakes the wait too, not only one
        // that arrives during it.
        const DWORD ready = MsgWaitForMultipleObjectsEx(
            count, handles.data(), timeout < 0 ? INFINITE : static_cast<DWORD>(timeout),
            QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (ready == WAIT_FAILED) return static_cast<int>(GetLastError());
        if (ready == WAIT_OBJECT_0) deliverMessages();
        if (ready == WAIT_OBJECT_0 + count) dispatchThreadMessages();
        fireDueTimers();
        // One handle per round, as the wait reports the first signalled one; an abandoned wait
        // (never for events) is handed to its callback as a signal too.
        DWORD index = ready;
        if (ready >= WAIT_ABANDONED_0 && ready < WAIT_ABANDONED_0 + count) {
            index = ready - WAIT_ABANDONED_0;
        }
        if (!quitting_ && index > WAIT_OBJECT_0 && index < WAIT_OBJECT_0 + count) {
            runCallback(handles[index - WAIT_OBJECT_0]);
        }
    }
    return quitting_ ? exitCode_ : 0;
}

}  // namespace tarvik
