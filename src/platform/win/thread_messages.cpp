// Thread messages on Windows: the system's own thread message queues. A thread's id is its
// Windows thread id; a queue ends with its thread, so a post to a thread that has ended fails.
#include <windows.h>

#include <memory>

#include "platform/thread_messages.h"

namespace tarvik {
namespace {

// GetMessageW with this window takes thread messages only (those posted to no window).
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(-1);

DWORD WINAPI runBody(void* parameter) {
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(parameter));
    (*body)();
    return 0;
}

}  // namespace

ThreadId EnsureThreadQueue() {
    // The system makes a thread's queue the first time the thread asks it for a message.
    MSG message;
    PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    return GetCurrentThreadId();
}

Message GetThreadMessage() {
    MSG message{};
    // 0 is WM_QUIT, which is handed on like any other message; -1 cannot happen with these
    // arguments.
    GetMessageW(&message, kThreadMessagesOnly, 0, 0);
    return Message{0, message.message, message.wParam, message.lParam};
}

bool PostMessageToThread(ThreadId thread, std::uint32_t number, std::uintptr_t wParam,
                         std::intptr_t lParam) {
    return thread != 0 && PostThreadMessageW(thread, number, wParam, lParam) != FALSE;
}

std::int32_t StartDetachedThread(std::function<void()> body) {
    auto* parameter = new std::function<void()>(std::move(body));
    const HANDLE thread = CreateThread(nullptr, 0, &runBody, parameter, 0, nullptr);
    if (thread == nullptr) {
        const DWORD error = GetLastError();
        delete parameter;
        return static_cast<std::int32_t>(error);
    }
    CloseHandle(thread);  // detached: the thread runs on without a handle
    return 0;
}

}  // namespace tarvik
