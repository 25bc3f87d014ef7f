// Posted window messages on Qt's event loop, from several threads, through nested loops.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <thread>
#include <vector>

#include "kit/qt/services.h"
#include "platform/message_numbers.h"
#include "platform/timers.h"
#include "platform/window_messages.h"

namespace tarvik::kit {
namespace {

// Brackets the whole test run: one QCoreApplication is created before the first test and deleted
// after the last, so every Pump call has an application to dispatch through.
class CoreEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        app_ = new QCoreApplication(argc_, argv_);
        EnsureQtServices();
    }
    void TearDown() override { delete app_; }

private:
    // QCoreApplication keeps references to argc and argv rather than copies, so these are members
    // that live as long as app_ does.
    int argc_ = 1;
    char name_[24] = "kit_messaging_tests";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication* app_ = nullptr;
};

// Registration happens during static initialisation, before the tests run. GoogleTest takes
// ownership of the environment, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new CoreEnvironment);

// Runs the event loop until `done` holds, with a generous upper bound.
bool Pump(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 30000) return false;
        // The 20 is a ceiling in milliseconds for one pass, not a wait; with nothing pending the
        // call returns at once and `done` is checked again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class Recorder : public WindowMessageReceiver {
public:
    void receiveMessage(const Message& m) override {
        // Stored before the callback runs, so a nested loop inside onReceive already counts the
        // message being handled. The callback gets the caller's m, not the stored element, which a
        // nested push_back could move.
        received.push_back(m);
        if (onReceive) onReceive(m);
    }
    std::vector<Message> received;
    std::function<void(const Message&)> onReceive;
};

// The message number names the sender and wParam is its sequence number. Thread 1 sends 0, 2, 4
// and so on to the first window and 1, 3, 5 to the second, all as kWmUser + 1. Interleaving
// between senders is left free.
TEST(QtMessageRouterTest, EachSendersOrderHoldsForEveryWindow) {
    Recorder first, second;
    const WindowHandle windows[2] = {RegisterWindow(&first), RegisterWindow(&second)};
    constexpr int kThreads = 3, kPerThread = 1000;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&windows, t] {
            for (int i = 0; i < kPerThread; ++i) {
                ASSERT_TRUE(PostWindowMessage(windows[i % 2], kWmUser + t, i, t));
            }
        });
    }
    for (auto& s : senders) s.join();
    ASSERT_TRUE(Pump([&] {
        return first.received.size() + second.received.size() == std::size_t{kThreads * kPerThread};
    }));
    for (const Recorder* r : {&first, &second}) {
        // Starting at -1 lets sequence number 0 pass the strict comparison, which also rejects
        // duplicates. Gaps of two are normal here; losses show up in the total awaited above.
        std::vector<long long> last(kThreads, -1);
        for (const Message& m : r->received) {
            const auto sender = m.number - kWmUser;
            ASSERT_LT(sender, static_cast<std::uint32_t>(kThreads));
            EXPECT_GT(static_cast<long long>(m.wParam), last[sender]);
            last[sender] = static_cast<long long>(m.wParam);
        }
    }
    UnregisterWindow(windows[0]);
    UnregisterWindow(windows[1]);
}

// Handler 1 stays on the stack while 2, 3 and 4 are delivered inside it, so `finished` becomes 2,
// 3, 4, 1 whereas `received` must read 1, 2, 3, 4.
TEST(QtMessageRouterTest, AHandlersNestedLoopDeliversTheRestInOrder) {
    Recorder recorder;
    const WindowHandle window = RegisterWindow(&recorder);
    std::vector<std::uintptr_t> finished;
    recorder.onReceive = [&](const Message& m) {
        if (m.wParam == 1) {
            // A modal run inside the handler: later messages arrive meanwhile.
            QEventLoop nested;
            // The spin limit lets a lost message fail the test instead of trapping it in the
            // handler.
            for (int spins = 0; recorder.received.size() < 4 && spins < 1500; ++spins) {
                nested.processEvents(QEventLoop::AllEvents, 20);
            }
        }
        finished.push_back(m.wParam);
    };
    for (std::uintptr_t i = 1; i <= 4; ++i) ASSERT_TRUE(PostWindowMessage(window, kWmUser, i, 0));
    ASSERT_TRUE(Pump([&] { return finished.size() == 4; }));
    std::vector<std::uintptr_t> order;
    for (const Message& m : recorder.received) order.push_back(m.wParam);
    EXPECT_EQ(order, (std::vector<std::uintptr_t>{1, 2, 3, 4}));
    UnregisterWindow(window);
}

TEST(QtMessageRouterTest, MessagesForAWindowThatWentAwayAreDropped) {
    Recorder gone, staying;
    const WindowHandle goneHandle = RegisterWindow(&gone);
    const WindowHandle stayingHandle = RegisterWindow(&staying);
    std::thread([&] {
        PostWindowMessage(goneHandle, kWmClose, 1, 0);
        PostWindowMessage(stayingHandle, kWmUser, 2, 0);
    }).join();
    // The join guarantees both posts were made before the window goes away. The one for the
    // staying window was posted second, so its arrival shows the dropped one's turn has passed.
    UnregisterWindow(goneHandle);
    ASSERT_TRUE(Pump([&] { return staying.received.size() == 1; }));
    EXPECT_TRUE(gone.received.empty());
    EXPECT_FALSE(PostWindowMessage(goneHandle, kWmClose, 1, 0));
    UnregisterWindow(stayingHandle);
}

TEST(QtMessageRouterTest, TheServicesIncludeAWindowTimerService) {
    ASSERT_NE(CurrentTimerService(), nullptr);
    TimerService* installed = CurrentTimerService();
    EnsureQtServices();
    EXPECT_EQ(CurrentTimerService(), installed);

    // Static, so the timer callback and the Pump condition can use it without capturing anything.
    static int ticks = 0;
    Recorder recorder;
    const WindowHandle window = RegisterWindow(&recorder);
    ASSERT_TRUE(installed->setTimer(
        window, 5, 1, [](WindowHandle, std::uint32_t message, std::uintptr_t id, std::uint32_t) {
            if (message == kWmTimer && id == 5) ++ticks;
        }));
    // Waiting for a second tick shows that the timer repeats rather than firing once.
    ASSERT_TRUE(Pump([] { return ticks >= 2; }));
    EXPECT_TRUE(installed->killTimer(window, 5));
    UnregisterWindow(window);
}

}  // namespace
}  // namespace tarvik::kit
