// The bases the custom controls derive from: progress, tile layout, rich edit; notifications.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <string>

#include "geometry_printing.h"
#include "kit/button.h"
#include "kit/container.h"
#include "kit/edit_buffer.h"
#include "kit/focus_order.h"
#include "kit/input_messages.h"
#include "kit/progress.h"
#include "kit/qt/painter.h"
#include "kit/qt/window.h"
#include "kit/rich_edit.h"
#include "kit/strings.h"
#include "kit/tile_layout.h"
#include "kit_test_support.h"

namespace tarvik::kit {
namespace {

using test::Grab;
using test::TestWindow;

// ---- Progress: the status step sits between background and border.

class RedStatus : public Progress {
protected:
    // Fills the control's whole box with opaque red, so whatever is painted earlier disappears and
    // whatever is painted later shows on top. That makes the painting order readable from single
    // pixels.
    void paintStatus(Painter& painter) override { FillSolid(painter, pos(), 0xFFFF0000); }
};

TEST(ProgressTest, StatusIsPaintedAfterTheBackgroundAndBeforeTheBorder) {
    TestWindow window(R"(<Window size="60,40"><HorizontalLayout>
        <RedStatus name="bar" bkcolor="#FF0000FF" bordercolor="#FF00FF00" bordersize="2" min="0" max="10" value="99"/>
      </HorizontalLayout></Window>)");
    // Has to be set before build(), which creates the controls from the markup. Null for other
    // names leaves those elements to the window.
    window.factory = [](std::u16string_view e) -> std::unique_ptr<Control> {
        return e == u"RedStatus" ? std::make_unique<RedStatus>() : nullptr;
    };
    ASSERT_NE(window.build(), 0u);
    auto* bar = window.findControl(u"bar")->interfaceAs<Progress>(u"Progress");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value(), 99);  // stored without a range check
    bar->setValue(-5);
    // Below min="0" and kept as given; the picture is then taken with this value, so the status
    // step has to be called for it too.
    EXPECT_EQ(bar->value(), -5);
    const QImage image = Grab(window);
    // The window is 60 by 40 with a border of 2, so (30, 20) is well inside the border, while (0,
    // 0) and (59, 39) are its outermost corners.
    EXPECT_EQ(image.pixel(30, 20), qRgb(255, 0, 0));  // status over the blue background
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 255, 0));    // border over the status
    EXPECT_EQ(image.pixel(59, 39), qRgb(0, 255, 0));
}

// ---- Tile layout.

class TileLayoutTest : public ::testing::Test {
protected:
    // Eight tiles in three columns make rows of 3, 3 and 2. The scroll bar's style is set through
    // a window default, whose value is itself a list of attributes and therefore needs escaped
    // quotes.
    void SetUp() override {
        std::string xml = R"(<Window size="200,100">
          <Default name="VScrollBar" value="width=&quot;13&quot; showbutton1=&quot;false&quot;"/>
          <TileLayout name="tiles" columns="3" childpadding="5" inset="2,3,4,5" vscrollbar="true">)";
        for (int i = 0; i < 8; ++i) {
            xml += "<Control name=\"t" + std::to_string(i) + "\" height=\"40\"/>";
        }
        xml += "</TileLayout></Window>";
        window = std::make_unique<TestWindow>(xml.c_str());
        ASSERT_NE(window->build(), 0u);
        tiles = window->findControl(u"tiles")->interfaceAs<TileLayout>(u"TileLayout");
        ASSERT_NE(tiles, nullptr);
    }
    // Looks the tile up by name and not by index, so it still finds the right one when the order
    // in the layout changes.
    Rect tile(int i) const { return window->findControl(u"t" + NumberText(i))->pos(); }

    std::unique_ptr<TestWindow> window;
    TileLayout* tiles = nullptr;
};

TEST_F(TileLayoutTest, ColumnsRowsAndTheScrollBarStyle) {
    // Inner area 194 x 92; three rows of 40 with 5 between = 130 overflow it, so the scroll bar
    // (13 wide, from the window's VScrollBar style) takes the right edge: 181 wide for tiles.
    ScrollBar* bar = tiles->verticalScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->fixedWidth(), 13);
    EXPECT_FALSE(bar->showsButton1());
    // The style names only showbutton1, so the second button keeps its default.
    EXPECT_TRUE(bar->showsButton2());
    // The inset is left 2, top 3, right 4, bottom 5. The bar therefore starts at 200 - 4 - 13 =
    // 183 and is 100 - 3 - 5 = 92 high.
    EXPECT_EQ(bar->pos(), (Rect{183, 3, 13, 92}));
    // Columns: (181 - 10) / 3 = 57, the last takes 57 as well (171 - 114).
    EXPECT_EQ(tile(0), (Rect{2, 3, 57, 40}));
    // Each column starts 57 + 5 = 62 after the one before, at 2, 64 and 126, and each row 40 + 5 =
    // 45 below the last, at 3, 48 and 93. Tile 7 is in the third row, second column.
    EXPECT_EQ(tile(1), (Rect{64, 3, 57, 40}));
    EXPECT_EQ(tile(2), (Rect{126, 3, 57, 40}));
    EXPECT_EQ(tile(3), (Rect{2, 48, 57, 40}));
    EXPECT_EQ(tile(7), (Rect{64, 93, 57, 40}));
    EXPECT_EQ(tiles->scrollRange(), (Size{0, 130 - 92}));
}

TEST_F(TileLayoutTest, ScrollingMovesTheTilesWithinTheRange) {
    tiles->setScrollPos(Point{0, 10});
    EXPECT_EQ(tiles->scrollPos(), (Point{0, 10}));
    // Scrolling moves the tiles' own boxes, so a tile can have a negative position; nothing is
    // shifted only while painting.
    EXPECT_EQ(tile(0).y, 3 - 10);
    EXPECT_EQ(tiles->verticalScrollBar()->scrollPos(), 10);
    // Positions outside the range are brought to its nearest end: 1000 becomes 130 - 92 = 38 and
    // -4 becomes 0.
    tiles->setScrollPos(Point{0, 1000});
    EXPECT_EQ(tiles->scrollPos(), (Point{0, 38}));
    tiles->setScrollPos(Point{0, -4});
    EXPECT_EQ(tiles->scrollPos(), (Point{0, 0}));

    // The wheel over a tile scrolls the layout by a line.
    window->show();
    // Taken with the layout scrolled back to 0, so tile 4 is in the visible part when the wheel
    // event reaches it.
    const QPoint at = ToQRect(tile(4)).center();
    QWidget* widget = WidgetOf(*window);
    // An angle delta of -120 is one notch towards the user, which scrolls down.
    QWheelEvent down(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &down);
    // A line may be longer than the range, in which case the scroll stops at 38.
    EXPECT_EQ(tiles->scrollPos().y, std::min(tiles->lineSize(), 38));
}

TEST_F(TileLayoutTest, ContainerOperations) {
    EXPECT_EQ(tiles->count(), 8);
    EXPECT_FALSE(tiles->add(nullptr));
    // With eight tiles, 9 lies beyond the end and the control is refused.
    EXPECT_FALSE(tiles->addAt(std::make_unique<Control>(), 9));
    auto first = std::make_unique<Control>();
    first->setName(u"first");
    // The layout takes ownership with the move, so the plain pointer is kept to recognise the
    // control. It is not used again once remove() has been called with it.
    Control* raw = first.get();
    EXPECT_TRUE(tiles->addAt(std::move(first), 0));
    EXPECT_EQ(tiles->itemAt(0), raw);
    EXPECT_EQ(raw->window(), window.get());
    // Adding only marks the layout as due; the new control gets its place, the inset corner (2,
    // 3), when the pending layout runs.
    window->applyPendingLayout();
    EXPECT_EQ(raw->pos().topLeft(), (Point{2, 3}));
    EXPECT_TRUE(tiles->remove(raw));
    // One control was added and one removed, so there are eight again: index 8 is past the end and
    // 7 is the last.
    EXPECT_FALSE(tiles->removeAt(8));
    EXPECT_TRUE(tiles->removeAt(7));
    tiles->removeAll();
    EXPECT_EQ(tiles->count(), 0);
    // The range and the scroll bar follow the contents at the next layout, so both are read after
    // it.
    window->applyPendingLayout();
    EXPECT_EQ(tiles->scrollRange(), (Size{0, 0}));
    EXPECT_FALSE(tiles->verticalScrollBar()->isVisible());
}

// ---- Rich edit.

// Refuses every character that is not a digit before the field sees it, as a numeric field does.
class DigitsOnly : public RichEdit {
public:
    // Records each message before it is judged, so refused characters are in it as well.
    std::vector<std::uint32_t> seen;
    // Refusing means returning before the base class is called and leaving handled alone. Other
    // messages, key-downs included, must go on to the base, or the caret and editing keys would
    // stop working.
    std::intptr_t messageFilter(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                                bool& handled) override {
        seen.push_back(message);
        if (message == kWmChar && (wParam < '0' || wParam > '9')) return 0;
        return RichEdit::messageFilter(message, wParam, lParam, handled);
    }
};

class RichEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.factory = [](std::u16string_view e) -> std::unique_ptr<Control> {
            return e == u"Digits" ? std::make_unique<DigitsOnly>() : nullptr;
        };
        ASSERT_NE(window.build(), 0u);
        window.show();
        edit = window.findControl(u"edit")->interfaceAs<RichEdit>(u"RichEdit");
        // The cast is valid because the factory makes a DigitsOnly for this element.
        digits = static_cast<DigitsOnly*>(window.findControl(u"digits"));
        ASSERT_NE(edit, nullptr);
    }
    QWidget* widget() const { return WidgetOf(window); }
    // Clicks the field first to give it the focus. A test that checks typing without the focus has
    // to send its keys directly, since this would bring the focus back.
    void type(Control* field, const char* text) {
        QTest::mouseClick(widget(), Qt::LeftButton, Qt::NoModifier, ToQRect(field->pos()).center());
        QTest::keyClicks(widget(), QString::fromLatin1(text));
    }
    // Joins the names of the controls that sent this type of notification, each followed by a
    // space; an empty result means that none did.
    std::u16string notified(std::u16string_view type) const {
        std::u16string names;
        for (const auto& [t, name] : window.notifications) {
            if (t == type) names += name + u' ';
        }
        return names;
    }

    // The plain control at the bottom is a place to click that takes the focus away from both
    // fields.
    TestWindow window{R"(<Window size="300,100"><VerticalLayout>
        <RichEdit name="edit" height="30" font="0"/>
        <Digits name="digits" height="30"/>
        <Control name="elsewhere"/>
      </VerticalLayout></Window>)"};
    RichEdit* edit = nullptr;
    DigitsOnly* digits = nullptr;
};

TEST_F(RichEditTest, TypingSelectingAndTheClipboard) {
    type(edit, "hello world");
    EXPECT_EQ(edit->text(), u"hello world");
    EXPECT_FALSE(notified(u"textchanged").empty());

    // Shift+Left five times selects "world"; typing replaces it.
    for (int i = 0; i < 5; ++i) QTest::keyClick(widget(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(edit->selectedText(), u"world");
    QTest::keyClick(widget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("world"));
    QTest::keyClicks(widget(), QStringLiteral("there"));
    EXPECT_EQ(edit->text(), u"hello there");

    // Home puts the caret at 0, so "world" is pasted in front and the caret ends at 5. Backspace
    // then takes the d before it and Delete the h after it, which leaves "worl" and "ello there".
    QTest::keyClick(widget(), Qt::Key_Home);
    QTest::keyClick(widget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), u"worldhello there");
    QTest::keyClick(widget(), Qt::Key_Backspace);
    QTest::keyClick(widget(), Qt::Key_Delete);
    EXPECT_EQ(edit->text(), u"worlello there");
    QTest::keyClick(widget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(widget(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), u"");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("worlello there"));

    // Text set by code replaces everything; the accessors report the selection.
    edit->setText(u"abcdef");
    // The end is exclusive: 1 to 4 covers "bcd", so putting X in its place gives "aXef".
    edit->setSel(1, 4);
    // Starts at -1, a value the call is not expected to give, so a getSel() that wrote nothing
    // would be noticed.
    int start = -1, end = -1;
    edit->getSel(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 4);
    edit->replaceSel(u"X");
    EXPECT_EQ(edit->text(), u"aXef");
}

// The a and the minus sign are dropped one by one and the digits around them still arrive. The
// recorded messages show that the filter sees key-downs as well as characters.
TEST_F(RichEditTest, ASubclassFilterSeesCharactersFirstAndCanRefuseThem) {
    type(digits, "1a2-3");
    EXPECT_EQ(digits->text(), u"123");
    EXPECT_NE(std::find(digits->seen.begin(), digits->seen.end(), kWmChar), digits->seen.end());
    EXPECT_NE(std::find(digits->seen.begin(), digits->seen.end(), kWmKeyDown), digits->seen.end());
    EXPECT_EQ(edit->text(), u"");  // only the focused field types
}

TEST_F(RichEditTest, WithoutTheFocusNothingIsTyped) {
    type(edit, "ab");
    QTest::mouseClick(widget(), Qt::LeftButton, Qt::NoModifier,
                      ToQRect(window.findControl(u"elsewhere")->pos()).center());
    QTest::keyClicks(widget(), QStringLiteral("cd"));
    EXPECT_EQ(edit->text(), u"ab");
    // The second way to be without input: setFocus() on a disabled field must not make it take
    // keys.
    edit->setEnabled(false);
    edit->setFocus();
    QTest::keyClicks(widget(), QStringLiteral("ef"));
    EXPECT_EQ(edit->text(), u"ab");
}

TEST(EditBufferTest, SurrogatePairsStayWhole) {
    EditBuffer buffer;
    // Four code units: a at 0, the pair at 1 and 2, b at 3. The caret starts at the end, 4, so the
    // first step left goes to 3 and the second crosses the whole pair to 1.
    buffer.setText(u"a\U0001F600b");  // a, one emoji (two code units), b
    buffer.moveLeft(false);
    buffer.moveLeft(false);
    EXPECT_EQ(buffer.caret(), 1);
    // With true the step extends the selection, which has to take in both halves.
    buffer.moveRight(true);
    EXPECT_EQ(buffer.selectedText(), u"\U0001F600");
    buffer.moveTo(2, false);  // inside the pair: moved before it
    EXPECT_EQ(buffer.caret(), 1);
    buffer.moveEnd(false);
    buffer.moveLeft(false);
    // The caret is at 3, right behind the pair, and one backspace removes both of its units.
    EXPECT_TRUE(buffer.backspace());
    EXPECT_EQ(buffer.text(), u"ab");
    // "ab" leaves room for one more unit. The emoji needs two and is refused whole, while "cd" is
    // cut to "c" and still counts as inserted.
    buffer.setLimit(3);
    buffer.moveEnd(false);
    EXPECT_FALSE(buffer.insert(u"\U0001F600"));  // only half would fit
    EXPECT_TRUE(buffer.insert(u"cd"));
    EXPECT_EQ(buffer.text(), u"abc");
}

// ---- Tab order.

// A button is left out of the Tab order exactly when its box meets the caption band as Qt's
// rectangles meet: boxes squeezed to no width or height, or to a negative size, included.
TEST(FocusOrderTest, ButtonsTouchingTheCaptionBandAreNoStops) {
    // With the button as the only candidate, NextTabStop() can answer only the button or null, so
    // the result says directly whether it is a stop.
    Container root;
    ASSERT_TRUE(root.add(std::make_unique<Button>()));
    Control* button = root.itemAt(0);
    // Covers x from 10 to 39 and y from 0 to 19.
    const Rect band{10, 0, 30, 20};
    const QRect qtBand(band.x, band.y, band.width, band.height);
    // The steps cross the band's left, right and bottom edges. A box at x 5 with width 3 ends at 7
    // and stays clear, while width 6 reaches 10 and touches if its rows do too.
    for (int x = 0; x <= 45; x += 5) {
        for (int y = 15; y <= 25; ++y) {
            for (int width = -12; width <= 12; width += 3) {
                for (int height = -3; height <= 3; ++height) {
                    const Rect box{x, y, width, height};
                    button->setPos(box);
                    const bool touches =
                        QRect(box.x, box.y, box.width, box.height).intersects(qtBand);
                    // Qt's own answer is the reference. The check is fatal, so the first mismatch
                    // ends the test and prints its box in place of thousands of failures.
                    ASSERT_EQ(NextTabStop(&root, band, nullptr, true), touches ? nullptr : button)
                        << testing::PrintToString(box);
                }
            }
        }
    }
}

// ---- Notifications a control sends.

class Selector : public Control {
public:
    // The new index travels as wParam and the old one as lParam.
    void select(int index, int old) { sendNotify(u"itemselect", index, old); }
};

class RecordingWindow : public TestWindow {
public:
    using TestWindow::TestWindow;
    void notify(Notification& n) override {
        // A copy, because the notification belongs to the sender and may be gone after the call.
        // It is made before the base class runs, so it holds what the sender passed even if the
        // base changes it.
        last = n;
        TestWindow::notify(n);
    }
    Notification last;
};

TEST(NotificationTest, AControlNotifiesItsWindowSynchronouslyWithParameters) {
    RecordingWindow window(R"(<Window size="10,10"><HorizontalLayout><Selector name="list"/></HorizontalLayout></Window>)");
    window.factory = [](std::u16string_view e) -> std::unique_ptr<Control> {
        return e == u"Selector" ? std::make_unique<Selector>() : nullptr;
    };
    ASSERT_NE(window.build(), 0u);
    auto* list = static_cast<Selector*>(window.findControl(u"list"));
    // No event loop runs between this call and the checks, so they pass only if notify() was
    // called before select() returned.
    list->select(3, 1);
    EXPECT_EQ(window.last.type, u"itemselect");
    EXPECT_EQ(window.last.sender, list);
    EXPECT_EQ(window.last.wParam, 3u);
    EXPECT_EQ(window.last.lParam, 1);
}

}  // namespace
}  // namespace tarvik::kit
