#include "platform/main_event_loop.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_numbers.h"

namespace tarvik {
namespace {

// A window whose handler is the test's: it sees every message the loop delivers to it.
class HandlerWindow : public WindowMessageReceiver {
  public:
    explicit HandlerWindow(std::function<void(const Message&)> handler)
        : handler_(std::move(handler)), handle(RegisterWindow(this)) {}
    ~HandlerWindow() override { UnregisterWindow(handle); }
    void receiveMessage(const Message& m) override { handler_(m); }

  private:
    std::function<void(const Message&)> handler_;

  public:
    const WindowHandle handle;
};

class MainEventLoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(loop.startError(), 0);
        InstallWindowMessageRouter(&loop);
    }
    void TearDown() override { InstallWindowMessageRouter(nullptr); }

    // Ends a loop that a fault would leave running; generous, only a hang reaches it.
    void guard(WindowHandle window) {
        loop.setTimer(
            window, kGuardTimer, 60000,
            [](WindowHandle, std::uint32_t, std::uintptr_t, std::uint32_t) { std::_Exit(99); });
    }

    static constexpr std::uintptr_t kGuardTimer = 77;
    MainEventLoop loop;
};

TEST_F(MainEventLoopTest, MessagesFromAnotherThreadArriveInOrderAndQuitEndsTheRun) {
    constexpr std::uintptr_t kCount = 5000;
    std::vector<std::uintptr_t> seen;
    HandlerWindow window([&](const Message& m) {
        seen.push_back(m.wParam);
        if (m.wParam == kCount - 1) loop.quit(7);
    });
    guard(window.handle);
    std::thread sender([&] {
        for (std::uintptr_t i = 0; i < kCount; ++i) {
            ASSERT_TRUE(PostWindowMessage(window.handle, kWmUser, i, 0));
        }
    });
    EXPECT_EQ(loop.run(), 7);
    sender.join();
    ASSERT_EQ(seen.size(), kCount);
    for (std::uintptr_t i = 0; i < kCount; ++i) ASSERT_EQ(seen[i], i);
}

// The timer procedures are plain functions: they reach the test through these.
MainEventLoop* currentLoop = nullptr;
std::vector<std::uintptr_t> ticks;

void CountingProc(WindowHandle window, std::uint32_t message, std::uintptr_t id, std::uint32_t) {
    EXPECT_EQ(message, kWmTimer);
    ticks.push_back(id);
    // Timer 1 stops itself after its third tick; timer 2 ends the run at its first tick after
    // timer 1 has stopped.
    if (id == 1 && std::count(ticks.begin(), ticks.end(), 1u) == 3) {
        EXPECT_TRUE(currentLoop->killTimer(window, 1));
    }
    if (id == 2 && !currentLoop->isTimerRunning(window, 1)) currentLoop->quit(0);
}

TEST_F(MainEventLoopTest, TimersTickUntilKilledEvenFromTheirOwnProcedure) {
    HandlerWindow window([](const Message&) {});
    guard(window.handle);
    currentLoop = &loop;
    ticks.clear();
    ASSERT_TRUE(loop.setTimer(window.handle, 1, 5, &CountingProc));
    ASSERT_TRUE(loop.setTimer(window.handle, 2, 40, &CountingProc));
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(std::count(ticks.begin(), ticks.end(), 1u), 3);
    EXPECT_FALSE(loop.isTimerRunning(window.handle, 1));
    EXPECT_TRUE(loop.isTimerRunning(window.handle, 2));
    EXPECT_FALSE(loop.killTimer(window.handle, 1)) << "a stopped timer cannot be killed again";
}

TEST_F(MainEventLoopTest, ATimerNeedsAWindowAndStopsWithIt) {
    EXPECT_FALSE(loop.setTimer(12345, 1, 10, &CountingProc)) << "no such window";

    auto gone = std::make_unique<HandlerWindow>([](const Message&) {});
    const WindowHandle goneHandle = gone->handle;
    ASSERT_TRUE(loop.setTimer(goneHandle, 3, 1, &CountingProc));
    gone.reset();

    HandlerWindow window([](const Message&) {});
    guard(window.handle);
    currentLoop = &loop;
    ticks.clear();
    // Timer 2 ends the run at its first tick (timer 1 is not running on this window).
    ASSERT_TRUE(loop.setTimer(window.handle, 2, 30, &CountingProc));
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(ticks, std::vector<std::uintptr_t>{2});
    EXPECT_FALSE(loop.isTimerRunning(goneHandle, 3));
}

#ifdef _WIN32
TEST_F(MainEventLoopTest, SignalledHandlesReachTheirCallbackUntilUnwatched) {
    // A manual-reset event stays signalled: the loop calls again until the callback unwatches.
    const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    HandlerWindow ender([&](const Message&) { loop.quit(3); });
    guard(ender.handle);
    int calls = 0;
    ASSERT_TRUE(loop.watchReadable(event, [&] {
        if (++calls == 3) {
            loop.unwatch(event);
            PostWindowMessage(ender.handle, kWmUser, 0, 0);
        }
    }));
    std::thread setter([event] { SetEvent(event); });
    EXPECT_EQ(loop.run(), 3);
    setter.join();
    EXPECT_EQ(calls, 3);
    CloseHandle(event);
}

// The device notification window lives on the loop's thread: what the system sends it (here a
// message sent from another thread, as the system's broadcasts are) is dispatched by the loop.
LRESULT CALLBACK QuittingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) {
        currentLoop->quit(static_cast<int>(wParam));
        return 1;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(MainEventLoopTest, MessagesForTheThreadsOwnWindowsAreDispatched) {
    HandlerWindow guardWindow([](const Message&) {});
    guard(guardWindow.handle);
    currentLoop = &loop;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &QuittingProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"MainEventLoopTestWindow";
    ASSERT_NE(RegisterClassExW(&windowClass), 0);
    const HWND hwnd = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0,
                                      HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(hwnd, nullptr);
    LRESULT answer = 0;
    std::thread sender([&] { answer = SendMessageW(hwnd, WM_APP, 5, 0); });
    EXPECT_EQ(loop.run(), 5);
    sender.join();
    EXPECT_EQ(answer, 1);
    DestroyWindow(hwnd);
}

// A modal window's run nests inside a handler: it delivers the messages posted meanwhile, ends
// when its condition holds and leaves the outer run going; a quit inside it ends both runs.
TEST_F(MainEventLoopTest, ANestedRunEndsOnItsConditionOrTakesTheQuitOutward) {
    for (const bool quitInside : {false, true}) {
        SCOPED_TRACE(quitInside ? "quit inside" : "condition");
        std::vector<std::uintptr_t> seen;
        bool ended = false;
        int nestedResult = -1;
        HandlerWindow window([&](const Message& m) {
            seen.push_back(m.wParam);
            if (m.wParam == 1) {
                PostWindowMessage(window.handle, kWmUser, 2, 0);
                nestedResult = loop.runUntil([&] { return ended; });
                // Only after the nested run: the outer run takes it.
                PostWindowMessage(window.handle, kWmUser, 4, 0);
            } else if (m.wParam == 2) {
                if (quitInside) {
                    loop.quit(9);
                } else {
                    ended = true;
                }
            } else if (m.wParam == 4) {
                loop.quit(5);
            }
        });
        guard(window.handle);
        PostWindowMessage(window.handle, kWmUser, 1, 0);
        const int result = loop.run();
        EXPECT_EQ(result, quitInside ? 9 : 5);
        EXPECT_EQ(nestedResult, quitInside ? 9 : 0);
        const std::vector<std::uintptr_t> expected =
            quitInside ? std::vector<std::uintptr_t>{1, 2} : std::vector<std::uintptr_t>{1, 2, 4};
        EXPECT_EQ(seen, expected);
    }
}
#else
TEST_F(MainEventLoopTest, ReadableDescriptorsReachTheirCallbackUntilUnwatched) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    HandlerWindow ender([&](const Message&) { loop.quit(3); });
    guard(ender.handle);
    std::string got;
    // One byte per call: the loop calls again while more is there, until the callback unwatches.
    ASSERT_TRUE(loop.watchReadable(pipeFds[0], [&] {
        char c;
        ASSERT_EQ(::read(pipeFds[0], &c, 1), 1);
        got += c;
        if (c == '.') {
            loop.unwatch(pipeFds[0]);
            PostWindowMessage(ender.handle, kWmUser, 0, 0);
        }
    }));
    ASSERT_EQ(::write(pipeFds[1], "ab.c", 4), 4);
    EXPECT_EQ(loop.run(), 3);
    EXPECT_EQ(got, "ab.");
    char rest;
    EXPECT_EQ(::read(pipeFds[0], &rest, 1), 1);
    EXPECT_EQ(rest, 'c') << "the byte after the unwatch stays unread";
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

#endif

}  // namespace
}  // namespace tarvik
