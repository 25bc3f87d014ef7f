// The modal run: result rules, the owner, and everything else of the thread kept running.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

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
        owner.factory = [](QStringView element) -> std::unique_ptr<Control> {
            if (element == u"Ticker") return std::make_unique<Ticker>();
            return nullptr;
        };
        ASSERT_NE(owner.build(0, QStringLiteral("Owner")), 0u);
        owner.show();
        ASSERT_NE(dialog.build(owner.handle(), QStringLiteral("Dialog")), 0u);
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
    EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == owner.widget(); }));
}

TEST_F(ModalTest, ASystemCloseGivesZero) {
    Soon([&] { dialog.widget()->close(); });
    EXPECT_EQ(dialog.runModal(), 0);
    EXPECT_TRUE(owner.isEnabled());
}

TEST_F(ModalTest, EscapeGivesOneAndEnterNothing) {
    Soon([&] {
        QTest::keyClick(dialog.widget(), Qt::Key_Return);
        Soon([&] { QTest::keyClick(dialog.widget(), Qt::Key_Escape); });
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
    ASSERT_NE(opener.build(0, QStringLiteral("Opener")), 0u);
    TestWindow box{kPlain};
    ASSERT_NE(box.build(opener.handle(), QStringLiteral("Box")), 0u);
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
    ASSERT_NE(inner.build(dialog.handle(), QStringLiteral("Inner")), 0u);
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

TEST_F(ModalTest, AWindowThatIsGoneRunsNothing) {
    dialog.widget()->close();
    EXPECT_EQ(dialog.runModal(), 0);
    EXPECT_TRUE(owner.isEnabled());
}

}  // namespace
}  // namespace tarvik::kit
