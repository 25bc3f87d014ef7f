#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <utility>

#include "platform/message_queue.h"
#include "platform/timers.h"
#include "platform/window_messages.h"

// Posted window messages and window timers on the Windows message loop: each rides on a hidden
// message-only window of the main thread, so that every loop that dispatches the thread's
// messages (the kit's modal runs, the system's message boxes and save dialog) delivers them too.
//
// Create and destroy both on the main thread, the thread whose loop runs the windows.
namespace tarvik {

class WinWindowMessageRouter final : public WindowMessageRouter {
public:
    WinWindowMessageRouter();
    ~WinWindowMessageRouter() override;
    WinWindowMessageRouter(const WinWindowMessageRouter&) = delete;
    WinWindowMessageRouter& operator=(const WinWindowMessageRouter&) = delete;

    // False when the hidden window could not be made; nothing is then delivered.
    bool ok() const { return window_ != nullptr; }

    // Any thread: queues the message and wakes the main thread's loop.
    void route(const Message& message) override;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void deliverQueued();

    MessageQueue queue_;
    HWND window_ = nullptr;
};

class WinTimerService final : public TimerService {
public:
    WinTimerService();
    ~WinTimerService() override;
    WinTimerService(const WinTimerService&) = delete;
    WinTimerService& operator=(const WinTimerService&) = delete;

    bool ok() const { return window_ != nullptr; }

    bool setTimer(WindowHandle window, std::uintptr_t id, std::uint32_t periodMs,
                  TimerProc proc) override;
    bool killTimer(WindowHandle window, std::uintptr_t id) override;

private:
    struct Running {
        WindowHandle window;
        std::uintptr_t id;
        TimerProc proc;
    };

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void fire(UINT_PTR systemId);

    HWND window_ = nullptr;
    // The system timer id of each (window, id) pair, and what each system timer stands for.
    std::map<std::pair<WindowHandle, std::uintptr_t>, UINT_PTR> ids_;
    std::map<UINT_PTR, Running> running_;
    UINT_PTR nextSystemId_ = 1;
};

}  // namespace tarvik
