#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <vector>

#include "platform/message_numbers.h"
#include "platform/qt/descriptor_watcher.h"
#include "platform/qt/timer_service.h"
#include "platform/window_messages.h"

namespace tarvik {
namespace {

class NoMessages : public WindowMessageReceiver {
public:
    void receiveMessage(const Message&) override {}
};

// One application object for the whole suite, and a way to run its loop until a condition holds
// (or a generous limit passes, which fails the test).
class QtServicesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "qt_services_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    static void TearDownTestSuite() {
        // Notifiers an unwatch left for deletion go with this application object; a later one
        // in the same process would drop them unfreed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app_.reset();
    }

    // Runs the event loop until `done` returns true. Returns false when it did not within 10 s.
    static bool runUntil(const std::function<bool()>& done) {
        QEventLoop loop;
        bool gaveUp = false;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
            gaveUp = true;
            loop.quit();
        });
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (done()) loop.quit();
        });
        limit.start(10000);
        check.start(1);
        if (!done()) loop.exec();
        return !gaveUp || done();
    }

    static std::unique_ptr<QCoreApplication> app_;
};

std::unique_ptr<QCoreApplication> QtServicesTest::app_;

struct Tick {
    WindowHandle window;
    std::uint32_t message;
    std::uintptr_t id;
};
std::vector<Tick> ticks;
QtTimerService* runningService = nullptr;

void RecordTick(WindowHandle window, std::uint32_t message, std::uintptr_t id, std::uint32_t) {
    ticks.push_back({window, message, id});
}

// Stops its own timer on the third tick, as a callback may.
void StopOnThirdTick(WindowHandle window, std::uint32_t message, std::uintptr_t id,
                     std::uint32_t time) {
    RecordTick(window, message, id, time);
    if (ticks.size() == 3) {
        EXPECT_TRUE(runningService->killTimer(window, id));
    }
}

TEST_F(QtServicesTest, TimerFiresOnItsWindowUntilItsCallbackStopsIt) {
    NoMessages receiver;
    const WindowHandle window = RegisterWindow(&receiver);
    QtTimerService timers;
    runningService = &timers;
    ticks.clear();

    ASSERT_TRUE(timers.setTimer(window, 2, 5, &StopOnThirdTick));
    ASSERT_TRUE(runUntil([] { return ticks.size() >= 3; }));
    // Stopped from inside its own callback: a second stop finds nothing running.
    EXPECT_FALSE(timers.killTimer(window, 2));
    ASSERT_EQ(ticks.size(), 3u);
    for (const Tick& tick : ticks) {
        EXPECT_EQ(tick.window, window);
        EXPECT_EQ(tick.message, kWmTimer);
        EXPECT_EQ(tick.id, 2u);
    }

    // Started again on the same window and id: the new callback replaces the old one.
    ticks.clear();
    ASSERT_TRUE(timers.setTimer(window, 2, 5, &StopOnThirdTick));
    ASSERT_TRUE(timers.setTimer(window, 2, 5, &RecordTick));
    ASSERT_TRUE(runUntil([] { return ticks.size() >= 4; }));
    EXPECT_TRUE(timers.killTimer(window, 2));
    UnregisterWindow(window);
    runningService = nullptr;
}

TEST_F(QtServicesTest, TimerNeedsALiveWindowAndStopsWhenItGoes) {
    NoMessages receiver;
    const WindowHandle window = RegisterWindow(&receiver);
    QtTimerService timers;
    ticks.clear();

    EXPECT_FALSE(timers.setTimer(window + 1000, 2, 5, &RecordTick));
    EXPECT_FALSE(timers.killTimer(window + 1000, 2));

    ASSERT_TRUE(timers.setTimer(window, 7, 5, &RecordTick));
    ASSERT_TRUE(runUntil([] { return !ticks.empty(); }));
    UnregisterWindow(window);
    const std::size_t before = ticks.size();
    // The next firing finds the window gone and stops the timer instead of calling back.
    ASSERT_TRUE(runUntil([&] { return !timers.isRunning(window, 7); }));
    EXPECT_EQ(ticks.size(), before);
}

TEST_F(QtServicesTest, WatcherCallsBackWhileDataWaitsAndNotAfterUnwatch) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    QtDescriptorWatcher watcher;
    EXPECT_FALSE(watcher.watchReadable(-1, [] {}));

    int calls = 0;
    ASSERT_TRUE(watcher.watchReadable(fds[0], [&] {
        char byte = 0;
        ASSERT_EQ(read(fds[0], &byte, 1), 1);
        ++calls;
    }));
    ASSERT_EQ(write(fds[1], "ab", 2), 2);
    ASSERT_TRUE(runUntil([&] { return calls == 2; }));

    // Unwatched: data that arrives now is left alone. A second pipe, watched, becomes readable
    // at the same time; once its callback has run, the loop has looked at both.
    watcher.unwatch(fds[0]);
    int other[2];
    ASSERT_EQ(pipe(other), 0);
    bool otherCalled = false;
    ASSERT_TRUE(watcher.watchReadable(other[0], [&] {
        char byte = 0;
        ASSERT_EQ(read(other[0], &byte, 1), 1);
        otherCalled = true;
    }));
    ASSERT_EQ(write(fds[1], "c", 1), 1);
    ASSERT_EQ(write(other[1], "d", 1), 1);
    ASSERT_TRUE(runUntil([&] { return otherCalled; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 2);
    watcher.unwatch(other[0]);
    close(other[0]);
    close(other[1]);
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
}  // namespace tarvik
