// Layout windows: hooks, input translation, caption drag and sizebox, centring, timers.
#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>
#include <QWidget>

#include "kit/button.h"
#include "kit/input_messages.h"
#include "kit_test_support.h"

namespace tarvik::kit {
namespace {

using test::TestWindow;
using test::WaitUntil;

// A control that records the events it gets.
class Recorder : public Control {
public:
    void doEvent(Event& event) override {
        events.push_back(event);
        Control::doEvent(event);
    }
    std::vector<Event> events;  // everything that reached the event hook
    int hookedDowns = 0;         // button-downs that got past it to the hook

protected:
    void onButtonDown(Event&) override { ++hookedDowns; }

public:
    int count(EventType type) const {
        return static_cast<int>(std::count_if(events.begin(), events.end(),
                                              [type](const Event& e) { return e.type == type; }));
    }
};

constexpr char kTitled[] = R"(<Window size="400,300" mininfo="300,200" sizebox="4,4,4,4" caption="0,0,0,45">
  <VerticalLayout>
    <HorizontalLayout height="45">
      <Control/>
      <Text name="caption_text" width="40" height="20" text="t"/>
      <Button name="closebtn" width="45" height="29"/>
    </HorizontalLayout>
    <Recorder name="rec"/>
  </VerticalLayout>
</Window>)";

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.factory = [](QStringView element) -> std::unique_ptr<Control> {
            if (element == u"Recorder") return std::make_unique<Recorder>();
            return nullptr;
        };
        ASSERT_NE(window.build(0, QStringLiteral("Tarvik Manager")), 0u);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.widget()));
        recorder = static_cast<Recorder*>(window.findControl(u"rec"));
    }

    std::vector<std::uint32_t> seen(std::uint32_t message) const {
        std::vector<std::uint32_t> out;
        for (const auto& m : window.messages) {
            if (m.message == message) out.push_back(static_cast<std::uint32_t>(m.wParam));
        }
        return out;
    }

    TestWindow window{kTitled};
    Recorder* recorder = nullptr;
};

TEST_F(WindowTest, TheNativeTitleIsTheNameTheCreatorPasses) {
    EXPECT_EQ(window.widget()->windowTitle(), QStringLiteral("Tarvik Manager"));
    EXPECT_TRUE(window.widget()->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window.widget()->size(), QSize(400, 300));
    EXPECT_EQ(window.widget()->minimumSize(), QSize(300, 200));
    EXPECT_EQ(LayoutWindow::fromHandle(window.handle()), &window);
}

TEST_F(WindowTest, PostedMessagesReachTheMessageHookInOrder) {
    for (std::uintptr_t i = 0; i < 50; ++i) ASSERT_TRUE(window.postMessage(kWmUser + 7, i, 0));
    EXPECT_TRUE(seen(kWmUser + 7).empty());  // posted, not sent
    ASSERT_TRUE(WaitUntil([&] { return seen(kWmUser + 7).size() == 50; }));
    const auto got = seen(kWmUser + 7);
    for (std::uint32_t i = 0; i < 50; ++i) EXPECT_EQ(got[i], i);
}

TEST_F(WindowTest, EscapeClosesWithOneAndEnterDoesNothing) {
    QTest::keyClick(window.widget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.exists());
    EXPECT_EQ(seen(kWmKeyDown), std::vector<std::uint32_t>{kVkReturn});  // it passed the filter

    QTest::keyClick(window.widget(), Qt::Key_Escape);
    // The filter consumed the key and posted the close request.
    EXPECT_TRUE(seen(kWmKeyDown).size() == 1);
    ASSERT_TRUE(WaitUntil([&] { return !window.exists(); }));
    EXPECT_EQ(seen(kWmClose), std::vector<std::uint32_t>{1});
}

TEST_F(WindowTest, AWindowMayReplaceTheKeyFilter) {
    window.passEverything = true;
    QTest::keyClick(window.widget(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.exists());
    EXPECT_EQ(seen(kWmKeyDown), std::vector<std::uint32_t>{kVkEscape});
}

TEST_F(WindowTest, KeysReachTheFocusedControlAsKeyAndCharacterEvents) {
    const QPoint at = recorder->pos().center();
    QTest::mouseClick(window.widget(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(recorder->hasFocus());
    QTest::keyClick(window.widget(), 'A');
    QTest::keyClick(window.widget(), Qt::Key_C, Qt::ControlModifier);
    std::vector<std::pair<EventType, std::uint32_t>> keys;
    for (const Event& e : recorder->events) {
        if (IsKeyEvent(e.type)) keys.emplace_back(e.type, e.key);
    }
    const std::vector<std::pair<EventType, std::uint32_t>> expected = {
        {EventType::KeyDown, 'A'},        {EventType::Char, 'A'}, {EventType::KeyUp, 'A'},
        {EventType::KeyDown, kVkControl}, {EventType::KeyDown, 'C'}, {EventType::Char, 3},
        {EventType::KeyUp, 'C'},          {EventType::KeyUp, kVkControl},
    };
    EXPECT_EQ(keys, expected);
}

TEST_F(WindowTest, MouseMessagesCarryClientPointsAndKeyState) {
    const QPoint at = recorder->pos().topLeft() + QPoint(12, 34);
    QTest::mousePress(window.widget(), Qt::LeftButton, Qt::ControlModifier, at);
    QTest::mouseRelease(window.widget(), Qt::LeftButton, Qt::ControlModifier, at);
    ASSERT_EQ(recorder->count(EventType::ButtonDown), 1);
    ASSERT_EQ(recorder->count(EventType::ButtonUp), 1);
    const Event& down = *std::find_if(recorder->events.begin(), recorder->events.end(),
                                      [](const Event& e) { return e.type == EventType::ButtonDown; });
    EXPECT_EQ(down.mouse, at);
    EXPECT_EQ(down.keyState & (kMkLButton | kMkControl), kMkLButton | kMkControl);

    // The wheel: kWmMouseWheel with kMkControl, one up event for the control under the pointer.
    QWheelEvent wheel(QPointF(at), QPointF(window.widget()->mapToGlobal(at)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window.widget(), &wheel);
    const auto wheels = seen(kWmMouseWheel);
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_EQ(WheelDelta(wheels[0]), 120);
    EXPECT_EQ(wheels[0] & kMkControl, kMkControl);
    ASSERT_EQ(recorder->count(EventType::ScrollWheel), 1);
    EXPECT_EQ(recorder->events.back().wParam, 0u);
}

TEST_F(WindowTest, ClosebtnClickNotifiesAndClosesWithOne) {
    Control* close = window.findControl(u"closebtn");
    EXPECT_EQ(close->pos(), QRect(355, 0, 45, 29));
    QTest::mouseClick(window.widget(), Qt::LeftButton, Qt::NoModifier, close->pos().center());
    ASSERT_EQ(window.notifications.size(), 1u);
    EXPECT_EQ(window.notifications[0], std::make_pair(QStringLiteral("click"), QStringLiteral("closebtn")));
    ASSERT_TRUE(WaitUntil([&] { return !window.exists(); }));
    EXPECT_EQ(seen(kWmClose), std::vector<std::uint32_t>{1});
}

TEST_F(WindowTest, APressReleasedOutsideTheButtonIsNoClick) {
    Control* close = window.findControl(u"closebtn");
    QTest::mousePress(window.widget(), Qt::LeftButton, Qt::NoModifier, close->pos().center());
    test::MouseMove(window.widget(), recorder->pos().center(), Qt::LeftButton);
    QTest::mouseRelease(window.widget(), Qt::LeftButton, Qt::NoModifier, recorder->pos().center());
    EXPECT_TRUE(window.notifications.empty());
}

TEST_F(WindowTest, TheCaptionBandMovesTheWindowExceptOverAButtonOrAText) {
    struct Case {
        const char* where;
        QPoint press;
        bool moves;
    };
    const Case cases[] = {
        {"empty caption", QPoint(100, 30), true},
        {"caption over the button", window.findControl(u"closebtn")->pos().center(), false},
        {"caption over the text", window.findControl(u"caption_text")->pos().center(), false},
        {"below the caption", QPoint(100, 100), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const QPoint before = window.widget()->pos();
        QTest::mousePress(window.widget(), Qt::LeftButton, Qt::NoModifier, c.press);
        test::MouseMove(window.widget(), c.press + QPoint(30, 20), Qt::LeftButton);
        QTest::mouseRelease(window.widget(), Qt::LeftButton, Qt::NoModifier, c.press + QPoint(30, 20));
        EXPECT_EQ(window.widget()->pos(), c.moves ? before + QPoint(30, 20) : before);
        window.widget()->move(before);
    }
}

TEST_F(WindowTest, SizeboxEdgesResizeDownToTheMinimumSize) {
    QWidget* w = window.widget();
    w->setGeometry(QRect(50, 60, 400, 300));
    // Bottom-right corner: grow, then try to shrink below the minimum.
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(398, 298));
    test::MouseMove(w, QPoint(428, 318), Qt::LeftButton);
    EXPECT_EQ(w->geometry(), QRect(50, 60, 430, 320));
    test::MouseMove(w, QPoint(100, 100), Qt::LeftButton);
    EXPECT_EQ(w->geometry(), QRect(50, 60, 300, 200));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    // The left edge moves the left side and keeps the right one.
    w->setGeometry(QRect(50, 60, 400, 300));
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(1, 150));
    test::MouseMove(w, QPoint(-19, 150), Qt::LeftButton);
    EXPECT_EQ(w->geometry(), QRect(30, 60, 420, 300));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(-19, 150));
    // The root follows the client area.
    window.applyPendingLayout();
    EXPECT_EQ(window.root()->pos(), QRect(0, 0, 420, 300));
}

TEST_F(WindowTest, CentresOverItsOwnerOrInTheWorkArea) {
    window.widget()->setGeometry(QRect(100, 80, 400, 300));
    TestWindow dialog(R"(<Window size="200,100"><Control/></Window>)");
    ASSERT_NE(dialog.build(window.handle()), 0u);
    dialog.centre();
    EXPECT_EQ(dialog.widget()->geometry().center(), QRect(100, 80, 400, 300).center());

    TestWindow lone(R"(<Window size="200,100"><Control/></Window>)");
    ASSERT_NE(lone.build(), 0u);
    lone.centre();
    const QRect work = lone.widget()->screen()->availableGeometry();
    EXPECT_LE(std::abs(lone.widget()->geometry().center().x() - work.center().x()), 1);
    EXPECT_LE(std::abs(lone.widget()->geometry().center().y() - work.center().y()), 1);

    // A window larger than the work area keeps its top-left corner inside it.
    TestWindow huge(R"(<Window size="5000,4000"><Control/></Window>)");
    ASSERT_NE(huge.build(), 0u);
    huge.centre();
    EXPECT_EQ(huge.widget()->pos(), work.topLeft());
}

TEST_F(WindowTest, ControlTimersTickThroughTheMessageHookToTheControl) {
    ASSERT_TRUE(recorder->setTimer(10, 5));
    ASSERT_TRUE(WaitUntil([&] { return recorder->count(EventType::Timer) >= 3; }));
    for (const Event& e : recorder->events) {
        if (e.type == EventType::Timer) {
            EXPECT_EQ(e.wParam, 10u);
        }
    }
    EXPECT_GE(seen(kWmTimer).size(), 3u);  // the message hook saw the ticks
    EXPECT_TRUE(recorder->killTimer(10));
    EXPECT_FALSE(recorder->killTimer(10));
    const int ticks = recorder->count(EventType::Timer);
    // Once a second timer has ticked several times, the first is known to have stopped.
    ASSERT_TRUE(recorder->setTimer(11, 5));
    ASSERT_TRUE(WaitUntil([&] {
        return std::count_if(recorder->events.begin(), recorder->events.end(),
                             [](const Event& e) { return e.type == EventType::Timer && e.wParam == 11; }) >= 3;
    }));
    EXPECT_EQ(std::count_if(recorder->events.begin(), recorder->events.end(),
                            [](const Event& e) { return e.type == EventType::Timer && e.wParam == 10; }),
              ticks);
}

TEST_F(WindowTest, HiddenControlsTakeNoInputAndDisabledOnesDropIt) {
    const QPoint at = recorder->pos().center();
    // Disabled: the event reaches the control's event hook, which drops it.
    recorder->setEnabled(false);
    QTest::mouseClick(window.widget(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(recorder->count(EventType::ButtonDown), 1);
    EXPECT_EQ(recorder->hookedDowns, 0);
    EXPECT_FALSE(recorder->hasFocus());
    recorder->setEnabled(true);
    QTest::mouseClick(window.widget(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(recorder->hookedDowns, 1);
    // Hidden: nothing reaches it, and it loses the focus.
    EXPECT_TRUE(recorder->hasFocus());
    recorder->setVisible(false);
    EXPECT_FALSE(recorder->hasFocus());
    window.applyPendingLayout();
    QTest::mouseClick(window.widget(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(recorder->count(EventType::ButtonDown), 2);
}

TEST_F(WindowTest, ASystemCloseIsSentAndDestroysTheWindow) {
    const WindowHandle handle = window.handle();
    window.widget()->close();
    EXPECT_FALSE(window.exists());
    EXPECT_FALSE(WindowExists(handle));
    EXPECT_EQ(seen(kWmClose), std::vector<std::uint32_t>{0});
    // Messages for the gone window are refused.
    EXPECT_FALSE(PostWindowMessage(handle, kWmUser, 0, 0));
    // The controls stay with the object.
    EXPECT_NE(window.findControl(u"rec"), nullptr);
}

}  // namespace
}  // namespace tarvik::kit
