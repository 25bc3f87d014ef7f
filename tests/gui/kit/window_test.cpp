// Layout windows: hooks, input translation, caption drag and sizebox, centring, timers.
#include <gtest/gtest.h>

#include <QDir>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "kit/button.h"
#include "kit/input_messages.h"
#include "kit/skin_folder.h"
#include "kit/strings.h"
#include "kit_test_support.h"

namespace tarvik::kit {
namespace {

using test::TestWindow;
using test::WaitUntil;

// A control that records the events it gets.
class Recorder : public Control {
public:
    // The copy is stored before the base class handles the event. An event that the base drops, as
    // it does for a disabled control, is therefore in events but does not raise hookedDowns.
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

// In the caption row the plain Control takes what the fixed widths leave: 400 - 40 - 45 = 315. The
// text therefore starts at x = 315 and the button at 355. The recorder fills the rest below y =
// 45.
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

// Each test has its own window, built, shown and exposed before the body runs, with a Recorder
// below the caption to receive input.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be set before build(), which creates the controls and meets the Recorder element.
        window.factory = [](std::u16string_view element) -> std::unique_ptr<Control> {
            if (element == u"Recorder") return std::make_unique<Recorder>();
            return nullptr;
        };
        ASSERT_NE(window.build(0, u"Tarvik Manager"), 0u);
        window.show();
        widget = WidgetOf(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
        // The cast is unchecked: the control named rec must come from the Recorder element.
        recorder = static_cast<Recorder*>(window.findControl(u"rec"));
    }

    // Gives the wParam values of one message in the order of arrival, cut to 32 bits, so a test
    // can check count, order and value at once.
    std::vector<std::uint32_t> seen(std::uint32_t message) const {
        std::vector<std::uint32_t> out;
        for (const auto& m : window.messages) {
            if (m.message == message) out.push_back(static_cast<std::uint32_t>(m.wParam));
        }
        return out;
    }

    TestWindow window{kTitled};
    QWidget* widget = nullptr;
    // Belongs to the window's control tree, which stays with the window object even after the
    // native window is gone.
    Recorder* recorder = nullptr;
};

TEST_F(WindowTest, TheNativeTitleIsTheNameTheCreatorPasses) {
    EXPECT_EQ(widget->windowTitle(), QStringLiteral("Tarvik Manager"));
    EXPECT_TRUE(widget->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(widget->size(), QSize(400, 300));
    EXPECT_EQ(widget->minimumSize(), QSize(300, 200));
    // Both ways back, from the handle and from the widget, must lead to the same object.
    EXPECT_EQ(LayoutWindow::fromHandle(window.handle()), &window);
    EXPECT_EQ(WindowOfWidget(widget), &window);
}

TEST_F(WindowTest, PostedMessagesReachTheMessageHookInOrder) {
    for (std::uintptr_t i = 0; i < 50; ++i) ASSERT_TRUE(window.postMessage(kWmUser + 7, i, 0));
    EXPECT_TRUE(seen(kWmUser + 7).empty());  // posted, not sent
    // The messages arrive once the event loop runs. Their wParam is a running number, so the loop
    // below proves the order as well as the count.
    ASSERT_TRUE(WaitUntil([&] { return seen(kWmUser + 7).size() == 50; }));
    const auto got = seen(kWmUser + 7);
    for (std::uint32_t i = 0; i < 50; ++i) EXPECT_EQ(got[i], i);
}

TEST_F(WindowTest, EscapeClosesWithOneAndEnterDoesNothing) {
    QTest::keyClick(widget, Qt::Key_Return);
    // Gives a wrongly posted close request the chance to arrive before exists() is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.exists());
    EXPECT_EQ(seen(kWmKeyDown), std::vector<std::uint32_t>{kVkReturn});  // it passed the filter

    QTest::keyClick(widget, Qt::Key_Escape);
    // The filter consumed the key and posted the close request.
    EXPECT_TRUE(seen(kWmKeyDown).size() == 1);
    ASSERT_TRUE(WaitUntil([&] { return !window.exists(); }));
    // The value 1 tells this close from one by the system, which arrives with 0.
    EXPECT_EQ(seen(kWmClose), std::vector<std::uint32_t>{1});
}

TEST_F(WindowTest, AWindowMayReplaceTheKeyFilter) {
    // With the filter letting everything through, Escape arrives as an ordinary key-down and no
    // close request is posted.
    window.passEverything = true;
    QTest::keyClick(widget, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.exists());
    EXPECT_EQ(seen(kWmKeyDown), std::vector<std::uint32_t>{kVkEscape});
}

TEST_F(WindowTest, KeysReachTheFocusedControlAsKeyAndCharacterEvents) {
    const QPoint at = test::CentreOf(recorder->pos());
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(recorder->hasFocus());
    QTest::keyClick(widget, 'A');
    QTest::keyClick(widget, Qt::Key_C, Qt::ControlModifier);
    std::vector<std::pair<EventType, std::uint32_t>> keys;
    for (const Event& e : recorder->events) {
        // The click that set the focus was recorded too, so mouse events are left out here.
        if (IsKeyEvent(e.type)) keys.emplace_back(e.type, e.key);
    }
    // Control has its own down and up but no character. Ctrl+C gives character 3, since 'C' is
    // 0x43 and its low five bits are 3.
    const std::vector<std::pair<EventType, std::uint32_t>> expected = {
        {EventType::KeyDown, 'A'},        {EventType::Char, 'A'},         {EventType::KeyUp, 'A'},
        {EventType::KeyDown, kVkControl}, {EventType::KeyDown, 'C'},      {EventType::Char, 3},
        {EventType::KeyUp, 'C'},          {EventType::KeyUp, kVkControl},
    };
    EXPECT_EQ(keys, expected);
}

TEST_F(WindowTest, MouseMessagesCarryClientPointsAndKeyState) {
    // The two offsets differ, so swapped coordinates would be noticed.
    const QPoint at = ToQPoint(recorder->pos().topLeft()) + QPoint(12, 34);
    QTest::mousePress(widget, Qt::LeftButton, Qt::ControlModifier, at);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::ControlModifier, at);
    ASSERT_EQ(recorder->count(EventType::ButtonDown), 1);
    ASSERT_EQ(recorder->count(EventType::ButtonUp), 1);
    // The count above is 1, so the search cannot end at end() and be dereferenced there.
    const Event& down = *std::find_if(recorder->events.begin(), recorder->events.end(),
                                      [](const Event& e) { return e.type == EventType::ButtonDown; });
    EXPECT_EQ(down.mouse, ToPoint(at));
    // The mask leaves other key-state bits out of the comparison.
    EXPECT_EQ(down.keyState & (kMkLButton | kMkControl), kMkLButton | kMkControl);

    // The wheel: kWmMouseWheel with kMkControl, one up event for the control under the pointer.
    QWheelEvent wheel(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &wheel);
    // One wParam carries both the wheel delta and the key flags, and both are checked below. 120
    // is one notch of an ordinary wheel.
    const auto wheels = seen(kWmMouseWheel);
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_EQ(WheelDelta(wheels[0]), 120);
    EXPECT_EQ(wheels[0] & kMkControl, kMkControl);
    ASSERT_EQ(recorder->count(EventType::ScrollWheel), 1);
    EXPECT_EQ(recorder->events.back().wParam, 0u);
}

TEST_F(WindowTest, ClosebtnClickNotifiesAndClosesWithOne) {
    Control* close = window.findControl(u"closebtn");
    EXPECT_EQ(close->pos(), (Rect{355, 0, 45, 29}));
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, test::CentreOf(close->pos()));
    // The click has been notified by the time mouseClick returns, whereas the close is waited for
    // in the event loop.
    ASSERT_EQ(window.notifications.size(), 1u);
    EXPECT_EQ(window.notifications[0], std::make_pair(std::u16string(u"click"), std::u16string(u"closebtn")));
    ASSERT_TRUE(WaitUntil([&] { return !window.exists(); }));
    EXPECT_EQ(seen(kWmClose), std::vector<std::uint32_t>{1});
}

TEST_F(WindowTest, APressReleasedOutsideTheButtonIsNoClick) {
    Control* close = window.findControl(u"closebtn");
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, test::CentreOf(close->pos()));
    // The left button is passed as held, so the move continues the press instead of counting as
    // plain hovering.
    test::MouseMove(widget, test::CentreOf(recorder->pos()), Qt::LeftButton);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, test::CentreOf(recorder->pos()));
    EXPECT_TRUE(window.notifications.empty());
}

TEST_F(WindowTest, TheCaptionBandMovesTheWindowExceptOverAButtonOrAText) {
    struct Case {
        const char* where;
        QPoint press;
        bool moves;
    };
    // (100, 30) is inside the 45-pixel caption and left of the text at x = 315, while (100, 100)
    // lies on the recorder.
    const Case cases[] = {
        {"empty caption", QPoint(100, 30), true},
        {"caption over the button", test::CentreOf(window.findControl(u"closebtn")->pos()), false},
        {"caption over the text", test::CentreOf(window.findControl(u"caption_text")->pos()), false},
        {"below the caption", QPoint(100, 100), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const QPoint before = widget->pos();
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, c.press);
        test::MouseMove(widget, c.press + QPoint(30, 20), Qt::LeftButton);
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, c.press + QPoint(30, 20));
        EXPECT_EQ(widget->pos(), c.moves ? before + QPoint(30, 20) : before);
        // The next case starts from the same place, whether or not this one moved the window.
        widget->move(before);
    }
}

TEST_F(WindowTest, SizeboxEdgesResizeDownToTheMinimumSize) {
    QWidget* w = widget;
    // A fixed starting geometry lets the expected rectangles below be written as plain numbers.
    w->setGeometry(QRect(50, 60, 400, 300));
    // Bottom-right corner: grow, then try to shrink below the minimum.
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(398, 298));
    // (398, 298) is inside the 4-pixel border on both sides, so both sizes change: the pointer
    // goes 30 right and 20 down, and 400 x 300 becomes 430 x 320.
    test::MouseMove(w, QPoint(428, 318), Qt::LeftButton);
    EXPECT_EQ(w->geometry(), QRect(50, 60, 430, 320));
    // Measured from the press point this would be 102 x 102, and the mininfo of 300 x 200 stops
    // it.
    test::MouseMove(w, QPoint(100, 100), Qt::LeftButton);
    EXPECT_EQ(w->geometry(), QRect(50, 60, 300, 200));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    // The left edge moves the left side and keeps the right one.
    w->setGeometry(QRect(50, 60, 400, 300));
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(1, 150));
    // The pointer goes 20 to the left: the left side moves from 50 to 30, the width grows to 420
    // and the right side stays where it was. At y = 150 no corner is involved, so the height is
    // unchanged.
    test::MouseMove(w, QPoint(-19, 150), Qt::LeftButton);
    EXPECT_EQ(w->geometry(), QRect(30, 60, 420, 300));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(-19, 150));
    // The root follows the client area.
    window.applyPendingLayout();
    EXPECT_EQ(window.root()->pos(), (Rect{0, 0, 420, 300}));
}

TEST_F(WindowTest, CentresOverItsOwnerOrInTheWorkArea) {
    widget->setGeometry(QRect(100, 80, 400, 300));
    TestWindow dialog(R"(<Window size="200,100"><Control/></Window>)");
    ASSERT_NE(dialog.build(window.handle()), 0u);
    dialog.centre();
    // The dialog lands at (200, 180): 100 + (400 - 200) / 2 and 80 + (300 - 100) / 2. All sizes
    // are even, so the centres match exactly.
    EXPECT_EQ(WidgetOf(dialog)->geometry().center(), QRect(100, 80, 400, 300).center());

    TestWindow lone(R"(<Window size="200,100"><Control/></Window>)");
    ASSERT_NE(lone.build(), 0u);
    lone.centre();
    const QWidget* loneWidget = WidgetOf(lone);
    const QRect work = loneWidget->screen()->availableGeometry();
    // An odd difference between screen and window size cannot be halved evenly, hence the
    // tolerance of one pixel.
    EXPECT_LE(std::abs(loneWidget->geometry().center().x() - work.center().x()), 1);
    EXPECT_LE(std::abs(loneWidget->geometry().center().y() - work.center().y()), 1);

}

// A layout larger than the screen (a 1000 x 750 window at scale factor 2 on a 1280 x 1024
// screen, say) still gives a window that fits the available area, minimum size included, with
// its close button on the screen and working.
TEST_F(WindowTest, AWindowLargerThanTheScreenFitsItsAvailableArea) {
    TestWindow huge(R"(<Window size="5000,4000" mininfo="4000,3000" caption="0,0,0,45">
      <VerticalLayout><HorizontalLayout height="45"><Control/>
        <Button name="closebtn" width="45" height="29"/></HorizontalLayout></VerticalLayout>
    </Window>)");
    ASSERT_NE(huge.build(), 0u);
    huge.centre();
    huge.show();
    QWidget* hugeWidget = WidgetOf(huge);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hugeWidget));
    // The button's position is read below and must come from the reduced size. Laid out at 5000
    // wide, the button would stand at x = 4955.
    huge.applyPendingLayout();
    const QRect work = hugeWidget->screen()->availableGeometry();
    EXPECT_TRUE(work.contains(hugeWidget->frameGeometry())) << work.width() << "x" << work.height();
    // The declared minimum of 4000 x 3000 has to shrink as well, because Qt does not let a widget
    // be smaller than its minimum size.
    EXPECT_LE(hugeWidget->minimumWidth(), work.width());
    EXPECT_LE(hugeWidget->minimumHeight(), work.height());
    const QRect close = ToQRect(huge.findControl(u"closebtn")->pos());
    EXPECT_TRUE(work.contains(QRect(hugeWidget->mapToGlobal(close.topLeft()), close.size())));
    QTest::mouseClick(hugeWidget, Qt::LeftButton, Qt::NoModifier, close.center());
    EXPECT_TRUE(WaitUntil([&] { return !huge.exists(); }));
}

// Tab stops are the visible, enabled buttons outside the caption band; the focused one shows its
// ring only once the keyboard moved the focus, and a mouse press hides it again.
TEST_F(WindowTest, TabSkipsCaptionHiddenAndDisabledButtonsAndShowsItsRingUntilAMousePress) {
    TestWindow keys(R"(<Window size="300,200" caption="0,0,0,30">
      <VerticalLayout>
        <HorizontalLayout height="30"><Control/><Button name="closebtn" width="45" height="29"/></HorizontalLayout>
        <HorizontalLayout height="44">
          <Button name="a" width="80"/><Button name="off" width="80"/>
          <Button name="hidden" width="80" visible="false"/><Button name="b" width="80"/>
        </HorizontalLayout>
        <Recorder name="rec"/>
      </VerticalLayout>
    </Window>)");
    // This layout has a Recorder element too, so it needs the fixture's factory before build().
    keys.factory = window.factory;
    ASSERT_NE(keys.build(), 0u);
    keys.show();
    QWidget* keysWidget = WidgetOf(keys);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(keysWidget));
    keys.applyPendingLayout();
    keys.findControl(u"off")->setEnabled(false);
    const auto focusedName = [&] {
        // An empty name stands for no focus, which keeps the list comparable and avoids reading
        // through a null pointer.
        return keys.focusedControl() != nullptr ? keys.focusedControl()->name() : std::u16string();
    };
    std::vector<std::u16string> visited;
    // Three Tabs visit a and b and wrap round to a. Shift+Tab then goes backwards past the first
    // stop to b.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(keysWidget, Qt::Key_Tab);
        visited.push_back(focusedName());
    }
    QTest::keyClick(keysWidget, Qt::Key_Backtab, Qt::ShiftModifier);
    visited.push_back(focusedName());
    EXPECT_EQ(visited, (std::vector<std::u16string>{u"a", u"b", u"a", u"b"}));

    const Control* b = keys.findControl(u"b");
    // A point on the ring's upper line, halfway along the button and one pixel below its top edge.
    // b has the focus from the keyboard, so the pixel is expected to be white.
    const QPoint ringPixel = ToQPoint(b->pos().topLeft()) + QPoint(b->pos().width / 2, 1);
    EXPECT_EQ(test::Grab(keys).pixel(ringPixel), qRgb(255, 255, 255));
    QTest::mouseClick(keysWidget, Qt::LeftButton, Qt::NoModifier,
                      test::CentreOf(keys.findControl(u"rec")->pos()));
    EXPECT_NE(test::Grab(keys).pixel(ringPixel), qRgb(255, 255, 255));
}

TEST_F(WindowTest, ControlTimersTickThroughTheMessageHookToTheControl) {
    // The first argument is the timer's id, which comes back as wParam in the Timer events.
    ASSERT_TRUE(recorder->setTimer(10, 5));
    ASSERT_TRUE(WaitUntil([&] { return recorder->count(EventType::Timer) >= 3; }));
    for (const Event& e : recorder->events) {
        if (e.type == EventType::Timer) {
            EXPECT_EQ(e.wParam, 10u);
        }
    }
    EXPECT_GE(seen(kWmTimer).size(), 3u);  // the message hook saw the ticks
    EXPECT_TRUE(recorder->killTimer(10));
    // The id is no longer running, so a second kill has nothing to stop and answers false.
    EXPECT_FALSE(recorder->killTimer(10));
    // Until now timer 10 was the only one, so the total count is its own count and serves as the
    // reference at the end.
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
    const QPoint at = test::CentreOf(recorder->pos());
    // Disabled: the event reaches the control's event hook, which drops it.
    recorder->setEnabled(false);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(recorder->count(EventType::ButtonDown), 1);
    EXPECT_EQ(recorder->hookedDowns, 0);
    EXPECT_FALSE(recorder->hasFocus());
    recorder->setEnabled(true);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    // The recorder has now had two button-downs, one dropped and one handled. The click on the
    // hidden control must leave that total at 2.
    EXPECT_EQ(recorder->hookedDowns, 1);
    // Hidden: nothing reaches it, and it loses the focus.
    EXPECT_TRUE(recorder->hasFocus());
    recorder->setVisible(false);
    EXPECT_FALSE(recorder->hasFocus());
    window.applyPendingLayout();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(recorder->count(EventType::ButtonDown), 2);
}

TEST_F(WindowTest, ASystemCloseIsSentAndDestroysTheWindow) {
    // Kept from before the close, so that the old handle can be tested once its window is gone.
    const WindowHandle handle = window.handle();
    widget->close();
    // close() has done its work by the time it returns, so there is no waiting here, unlike the
    // closes through Escape or the button.
    EXPECT_FALSE(window.exists());
    EXPECT_FALSE(WindowExists(handle));
    EXPECT_EQ(seen(kWmClose), std::vector<std::uint32_t>{0});
    // The widget waits for its deferred deletion, cut off from the window.
    EXPECT_EQ(WidgetOf(window), nullptr);
    EXPECT_EQ(WindowOfWidget(widget), nullptr);
    EXPECT_FALSE(widget->isVisible());
    // Messages for the gone window are refused.
    EXPECT_FALSE(PostWindowMessage(handle, kWmUser, 0, 0));
    // The controls stay with the object.
    EXPECT_NE(window.findControl(u"rec"), nullptr);
}

// A window's skin folder lies where Qt's own path arithmetic puts it: the folder taken from the
// program's folder, cleaned.
TEST(SkinFolderTest, FoldersResolveAsQtResolvesThem) {
    struct Case {
        const char16_t* program;
        const char16_t* folder;
    };
    // The table holds no results, because Qt computes them below. It covers steps upwards, empty
    // and absolute folders, doubled and trailing slashes, dots inside a path and the root as the
    // program's folder.
    const Case cases[] = {
        {u"/opt/tarvik/bin", u"..\\xml"},
        {u"/opt/tarvik/bin", u""},
        {u"/opt/tarvik/bin", u"skin"},
        {u"/opt/tarvik/bin", u"skin\\"},
        {u"/opt/tarvik/bin", u".\\skin\\.\\sub\\..\\pics"},
        {u"/opt/tarvik/bin", u"a//b///c/"},
        {u"/opt/tarvik/bin", u"..\\..\\..\\..\\..\\x"},
        {u"/opt/tarvik/bin", u"/srv/skin/../other/"},
        {u"/opt/tarvik/bin", u"\\srv\\skin"},
        {u"/opt/tarvik/bin/", u"xml"},
        {u"/opt/./tarvik//bin", u"..\\xml"},
        {u"/", u"..\\xml"},
        {u"/", u""},
        {u"/opt/tarvik/bin", u"..."},
        {u"/opt/tarvik/bin", u"x/..\\..\\.."},
    };
    for (const Case& c : cases) {
        // Backslashes become slashes first, as Qt would take them for part of a name. filePath()
        // returns an absolute folder as it is, so "\srv\skin" gives /srv/skin, while "..\xml"
        // gives /opt/tarvik/xml.
        const QString folder = QString::fromUtf16(c.folder).replace(u'\\', u'/');
        const QString expected = QDir::cleanPath(QDir(QString::fromUtf16(c.program)).filePath(folder));
        EXPECT_EQ(ToUtf8(SkinFolderPath(c.program, c.folder)), expected.toStdString())
            << ToUtf8(c.program) << " + " << ToUtf8(c.folder);
    }
}

// Qt may delete the widget itself (its owner's code, the end of the application); the layout
// window then works on without a native window instead of reaching the freed one.
TEST(WindowLifeTest, AWidgetDeletedUnderItsWindowLeavesTheWindowWithoutOne) {
    TestWindow window(R"(<Window size="200,100" caption="0,0,0,20"><Control/></Window>)");
    ASSERT_NE(window.build(), 0u);
    window.show();
    // Deletes the widget directly, without a close request, so the window has to notice the loss
    // by itself.
    delete WidgetOf(window);
    EXPECT_EQ(WidgetOf(window), nullptr);
    // These four calls have no result to compare: the point is that they return without a widget
    // to work on.
    window.invalidate();
    window.needLayout();
    window.applyPendingLayout();
    window.centre();
    EXPECT_FALSE(window.isEnabled());
    // (10, 10) is inside the 20-pixel caption band, yet without a native window the answer is
    // plain client area.
    EXPECT_EQ(window.hitTest(Point{10, 10}).kind, FrameArea::Kind::Client);
    // Must return at once with 0, since a modal loop here would wait for a window that is already
    // gone.
    EXPECT_EQ(window.runModal(), 0);
    // Closing still has to work, so that the object ends up as no longer existing even though its
    // widget went first.
    window.close(3);
    EXPECT_TRUE(WaitUntil([&] { return !window.exists(); }));
}

}  // namespace
}  // namespace tarvik::kit
