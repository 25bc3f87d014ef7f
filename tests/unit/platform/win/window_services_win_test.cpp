#include "platform/win/window_services.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/message_numbers.h"

// Posted window messages and window timers on the Windows message loop of this (the main) thread.
namespace tarvik {
namespace {

using std::chrono::milliseconds;

// Dispatches the thread's messages until `done` or `timeout`; returns `done()`.
bool PumpUntil(const std::function<bool()>& done, milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

struct Recorder final : WindowMessageReceiver {
    void receiveMessage(const Message& message) override {
        received.push_back(message.number);
        if (onMessage) onMessage(message.number);
    }
    std::vector<std::uint32_t> received;
    std::function<void(std::uint32_t)> onMessage;
};

TEST(WinWindowMessageRouterTest, MessagesFromAnotherThreadArriveInOrderAlsoInsideANestedLoop) {
    WinWindowMessageRouter router;
    ASSERT_TRUE(router.ok());
    InstallWindowMessageRouter(&router);
    Recorder recorder;
    const WindowHandle window = RegisterWindow(&recorder);
    const WindowHandle gone = RegisterWindow(&recorder);
    UnregisterWindow(gone);

    constexpr std::uint32_t kCount = 500;
    // The handler of message 10 runs a loop of its own until 20 more have come, like a modal run
    // or a message box over the main window.
    bool nestedDone = false;
    recorder.onMessage = [&](std::uint32_t number) {
        if (number != 10) return;
        nestedDone = PumpUntil([&] { return recorder.received.size() >= 30; }, milliseconds(20000));
    };
    std::thread sender([window, gone] {
        for (std::uint32_t n = 1; n <= kCount; ++n) {
            PostWindowMessage(window, n, 0, 0);
            if (n % 100 == 0) {
                EXPECT_FALSE(PostWindowMessage(gone, 9999, 0, 0));
            }
        }
    });
    const bool all = PumpUntil([&] { return recorder.received.size() >= kCount; }, milliseconds(30000));
    sender.join();
    // Anything late or doubled would show now.
    PumpUntil([] { return false; }, milliseconds(100));
    UnregisterWindow(window);
    InstallWindowMessageRouter(nullptr);

    ASSERT_TRUE(all);
    EXPECT_TRUE(nestedDone);
    std::vector<std::uint32_t> expected;
    for (std::uint32_t n = 1; n <= kCount; ++n) expected.push_back(n);
    EXPECT_EQ(recorder.received, expected);
}

struct Tick {
    WindowHandle window;
    std::uint32_t message;
    std::uintptr_t id;
};
std::vector<Tick> ticks;
void RecordTick(WindowHandle window, std::uint32_t message, std::uintptr_t id, std::uint32_t) {
    ticks.push_back({window, message, id});
}

TEST(WinTimerServiceTest, TimersTickOnTheirWindowUntilKilledOrTheWindowIsGone) {
    WinTimerService timers;
    ASSERT_TRUE(timers.ok());
    Recorder a, b;
    const WindowHandle first = RegisterWindow(&a);
    const WindowHandle second = RegisterWindow(&b);
    ticks.clear();

    // The same id on two windows is two timers.
    ASSERT_TRUE(timers.setTimer(first, 7, 10, RecordTick));
    ASSERT_TRUE(timers.setTimer(second, 7, 10, RecordTick));
    auto count = [](WindowHandle w) {
        int n = 0;
        for (const Tick& t : ticks) n += t.window == w ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(PumpUntil([&] { return count(first) >= 3 && count(second) >= 3; }, milliseconds(20000)));
    for (const Tick& t : ticks) {
        EXPECT_EQ(t.message, kWmTimer);
        EXPECT_EQ(t.id, 7u);
    }

    EXPECT_TRUE(timers.killTimer(first, 7));
    EXPECT_FALSE(timers.killTimer(first, 7));
    EXPECT_FALSE(timers.killTimer(first, 8));
    // A window that is gone: its timer stops at its next tick, without a call.
    UnregisterWindow(second);
    const std::size_t seen = ticks.size();
    PumpUntil([] { return false; }, milliseconds(300));
    EXPECT_EQ(ticks.size(), seen);
    EXPECT_FALSE(timers.killTimer(second, 7));

    EXPECT_FALSE(timers.setTimer(second, 1, 10, RecordTick));
    EXPECT_FALSE(timers.setTimer(first, 1, 10, nullptr));
    UnregisterWindow(first);
}

}  // namespace
}  // namespace tarvik
