// The modal run: result rules, the owner, and everything else of the thread kept running.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <numeric>
#include <random>
#include <thread>

#include "kit/timer.h"
#include "platform/message_numbers.h"
#include "kit_test_support.h"

namespace tarvik::kit {
namespace {

using test::TestWindow;
using test::WaitUntil;

constexpr char kPlain[] = R"(<Window size="300,200"><VerticalLayout><Ticker name="ticker"/></VerticalLayout></Window>)";

class Ticker : public Control {
public:
    int ticks = 0;

protected:
    void onTimer(std::uintptr_t) override { ++ticks; }
};

class ModalTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner.factory = [](std::u16string_view element) -> std::unique_ptr<Control> {
            if (element == u"Ticker") return std::make_unique<Ticker>();
            return nullptr;
        };
        ASSERT_NE(owner.build(0, u"Owner"), 0u);
        owner.show();
        ASSERT_NE(dialog.build(owner.handle(), u"Dialog"), 0u);
    }

    // Runs `step` once the modal run has started.
    static void Soon(std::function<void()> step) { QTimer::singleShot(0, std::move(step)); }

    TestWindow owner{kPlain};
    TestWindow dialog{kPlain};
};

TEST_F(ModalTest, TheFirstPostedCloseWinsAndTheOwnerIsDisabledMeanwhile) {
    bool ownerEnabledDuringRun = true;
    Soon([&] {
        ownerEnabledDuringRun = owner.isEnabled();
        dialog.close(6);
        dialog.close(7);
    });
    EXPECT_EQ(dialog.runModal(), 6);
    EXPECT_FALSE(ownerEnabledDuringRun);
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_FALSE(dialog.exists());
    EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == WidgetOf(owner); }));
}

TEST_F(ModalTest, ASystemCloseGivesZero) {
    Soon([&] { WidgetOf(dialog)->close(); });
    EXPECT_EQ(dialog.runModal(), 0);
    EXPECT_TRUE(owner.isEnabled());
}

TEST_F(ModalTest, EscapeGivesOneAndEnterNothing) {
    Soon([&] {
        QTest::keyClick(WidgetOf(dialog), Qt::Key_Return);
        Soon([&] { QTest::keyClick(WidgetOf(dialog), Qt::Key_Escape); });
    });
    EXPECT_EQ(dialog.runModal(), 1);
}

TEST_F(ModalTest, ANestedRunKeepsDispatchingOtherWindowsMessagesAndTimers) {
    auto* ticker = static_cast<Ticker*>(owner.findControl(u"ticker"));
    ASSERT_TRUE(ticker->setTimer(1, 5));
    auto countPosted = [&] {
        return std::count_if(owner.messages.begin(), owner.messages.end(),
                             [](const auto& m) { return m.message == kWmUser + 9; });
    };
    Soon([&] {
        for (int i = 0; i < 3; ++i) PostWindowMessage(owner.handle(), kWmUser + 9, 0, 0);
    });
    // Closes the dialog once the owner has had its messages and a few ticks, or after a generous
    // bound with a code that fails the test.
    Timer poll([&] {
        if (countPosted() == 3 && ticker->ticks >= 3) dialog.close(4);
    });
    poll.start(std::chrono::milliseconds(5));
    Timer bound([&] { dialog.close(99); });
    bound.start(std::chrono::seconds(30));
    EXPECT_EQ(dialog.runModal(), 4);
    EXPECT_EQ(countPosted(), 3);
}

// The usual case in the program: a message handler opens a box. Messages already queued behind
// the one being handled must reach their windows during the box's run.
class OpensABox : public TestWindow {
public:
    using TestWindow::TestWindow;
    LayoutWindow* box = nullptr;
    int result = -1;
    std::intptr_t handleMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
        if (message == kWmUser + 1) result = box->runModal();
        return TestWindow::handleMessage(message, wParam, lParam);
    }
};

TEST_F(ModalTest, ARunOpenedByAMessageHandlerGetsTheMessagesQueuedBehindIt) {
    OpensABox opener{kPlain};
    ASSERT_NE(opener.build(0, u"Opener"), 0u);
    TestWindow box{kPlain};
    ASSERT_NE(box.build(opener.handle(), u"Box"), 0u);
    opener.box = &box;
    // All queued before any is delivered.
    ASSERT_TRUE(opener.postMessage(kWmUser + 1, 0, 0));
    ASSERT_TRUE(opener.postMessage(kWmUser + 2, 0, 0));
    box.close(5);
    Timer bound([&] { box.close(99); });
    bound.start(std::chrono::seconds(20));
    ASSERT_TRUE(test::WaitUntil([&] { return opener.result != -1; }, std::chrono::seconds(60)));
    EXPECT_EQ(opener.result, 5);
    // kWmUser + 2 was handled during the run, before the handler of kWmUser + 1 returned.
    std::vector<std::uint32_t> order;
    for (const auto& m : opener.messages) {
        if (m.message == kWmUser + 1 || m.message == kWmUser + 2) order.push_back(m.message);
    }
    EXPECT_EQ(order, (std::vector<std::uint32_t>{kWmUser + 2, kWmUser + 1}));
}

TEST_F(ModalTest, AQuitEndsTheRunAndReachesTheOuterRun) {
    TestWindow inner{kPlain};
    ASSERT_NE(inner.build(dialog.handle(), u"Inner"), 0u);
    int innerResult = -1;
    bool innerReturned = false;
    Soon([&] {
        Soon([&] { QCoreApplication::exit(3); });
        innerResult = inner.runModal();
        innerReturned = true;
        EXPECT_TRUE(dialog.isEnabled());  // its owner, enabled again
    });
    const int outerResult = dialog.runModal();
    EXPECT_TRUE(innerReturned);
    EXPECT_EQ(innerResult, 0);
    EXPECT_EQ(outerResult, 0);
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_TRUE(dialog.exists());  // the quit ended the runs, not the windows

    // The application loop takes the quit back, so later tests can run loops again.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// The owner under a run refuses a close by the system (a window manager's close button) and
// hands an activation (a click on it) to the run's window.
TEST_F(ModalTest, TheDisabledOwnerRefusesASystemCloseAndPassesItsActivationOn) {
    bool ownerSurvived = false;
    bool dialogActivated = false;
    Soon([&] {
        WidgetOf(owner)->close();
        ownerSurvived = owner.exists();
        WidgetOf(owner)->activateWindow();
        dialogActivated = WaitUntil([&] { return QApplication::activeWindow() == WidgetOf(dialog); });
        dialog.close(5);
    });
    EXPECT_EQ(dialog.runModal(), 5);
    EXPECT_TRUE(ownerSurvived);
    EXPECT_TRUE(dialogActivated);
    EXPECT_TRUE(owner.isEnabled());
}

// A box opened while another box over the same owner is open: the owner takes input again only
// when both have ended, whichever ends first.
TEST_F(ModalTest, TheOwnerStaysDisabledUntilEveryRunOverItHasEnded) {
    TestWindow second{kPlain};
    ASSERT_NE(second.build(owner.handle(), u"Second"), 0u);
    bool ownerEnabledBetween = true;
    int secondResult = -1;
    Soon([&] {
        Soon([&] {
            dialog.close(3);
            WaitUntil([&] { return !dialog.exists(); });
            ownerEnabledBetween = owner.isEnabled();
            second.close(4);
        });
        secondResult = second.runModal();
    });
    EXPECT_EQ(dialog.runModal(), 3);
    EXPECT_EQ(secondResult, 4);
    EXPECT_FALSE(ownerEnabledBetween);
    EXPECT_TRUE(owner.isEnabled());
}

// A worker thread posts to a window while that window's handlers open boxes that close again a
// moment later, nested as deep as the timing makes them: every message arrives, once, in the
// order posted, whatever box run happens to be dispatching when it comes.
class OpensBoxesOnOdd : public TestWindow {
public:
    using TestWindow::TestWindow;
    std::vector<std::uintptr_t> arrived;
    int boxes = 0;
    int deepest = 0;
    int depth = 0;
    std::intptr_t handleMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
        if (message == kWmUser + 7) {
            arrived.push_back(wParam);
            if (wParam % 2 == 1) {
                TestWindow box{kPlain};
                box.build(handle(), u"Box");
                ++boxes;
                deepest = std::max(deepest, ++depth);
                QTimer::singleShot(static_cast<int>(wParam % 3), [&box] { box.close(1); });
                box.runModal();
                --depth;
            }
        }
        return TestWindow::handleMessage(message, wParam, lParam);
    }
};

TEST_F(ModalTest, NoPostedMessageIsLostWhileBoxesOpenAndClose) {
    OpensBoxesOnOdd target{kPlain};
    ASSERT_NE(target.build(0, u"Target"), 0u);
    target.show();
    constexpr std::uintptr_t kCount = 600;
    std::thread worker([&] {
        std::minstd_rand random(12345);
        for (std::uintptr_t i = 0; i < kCount; ++i) {
            ASSERT_TRUE(PostWindowMessage(target.handle(), kWmUser + 7, i, 0));
            // Bursts and pauses, so that posts land both between and inside box runs.
            if (random() % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(random() % 1500));
        }
    });
    const bool all = WaitUntil([&] { return target.arrived.size() >= kCount; }, std::chrono::seconds(120));
    worker.join();
    ASSERT_TRUE(all) << target.arrived.size() << " of " << kCount << " arrived";
    std::vector<std::uintptr_t> expected(kCount);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(target.arrived, expected);
    EXPECT_EQ(target.boxes, static_cast<int>(kCount / 2));
    EXPECT_GT(target.deepest, 1);  // the timing did nest runs
}

TEST_F(ModalTest, AWindowThatIsGoneRunsNothing) {
    WidgetOf(dialog)->close();
    EXPECT_EQ(dialog.runModal(), 0);
    EXPECT_TRUE(owner.isEnabled());
}

}  // namespace
}  // namespace tarvik::kit
