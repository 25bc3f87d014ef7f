// A layout that uses both controls, built through the main window's control factory and painted
// offscreen.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <vector>

#include "controls_test_support.h"
#include "kit/qt/painter.h"
#include "kit/qt/window.h"
#include "kit/strings.h"
#include "ui/controls/list_ctrl_ui.h"
#include "ui/controls/my_rich_edit_ui.h"

namespace tarvik {
namespace {

using test::FactoryWindow;

TEST(ControlFactoryTest, NamesWithoutRegardToCase) {
    struct Case {
        const char16_t* element;
        const char* className;  // nullptr: the factory builds nothing
    };
    const std::vector<Case> cases = {
        {u"ListCtrl", "ListCtrlUI"},     {u"listctrl", "ListCtrlUI"},   {u"LISTCTRL", "ListCtrlUI"},
        {u"MyRichEdit", "MyRichEditUI"}, {u"myRICHedit", "MyRichEditUI"}, {u"ListCtrlUI", nullptr},
        {u"RichEdit", nullptr},          {u"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kit::ToUtf8(c.element));
        const std::unique_ptr<kit::Control> control = test::MainWindowFactory(c.element);
        if (c.className == nullptr) {
            EXPECT_EQ(control, nullptr);
        } else {
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(control->className(), kit::FromUtf8(c.className));
        }
    }
}

constexpr QRgb kItemBk = qRgb(0x20, 0x20, 0x80);
constexpr QRgb kSelectedBk = qRgb(0xC0, 0x30, 0x30);
constexpr QRgb kDisabledBk = qRgb(0x60, 0x60, 0x60);
constexpr QRgb kLine = qRgb(0xFF, 0xFF, 0x00);
constexpr QRgb kSelectedText = qRgb(0x00, 0xFF, 0x00);
constexpr QRgb kEditBk = qRgb(0xF0, 0xF0, 0xF0);
constexpr QRgb kEditText = qRgb(0x00, 0x00, 0xFF);

// 300 x 200: a two-column list of four 80-pixel items above a 40-pixel number field. Item texts
// are full blocks, so their middle shows the text colour.
const char* const kLayout = R"(<Window size="300,200">
  <Font name="Sans" size="32"/>
  <VerticalLayout>
    <ListCtrl name="list" columns="2" childpadding="10" inset="5,5,5,5" itemfont="0"
              itemalign="center"
              itembkcolor="#FF202080" itemselectedbkcolor="FFC03030" itemdisabledbkcolor="#FF606060"
              itemlinecolor="#FFFFFF00" itemtextcolor="#FF000000" itemselectedtextcolor="#FF00FF00">
      <ListItem name="a" height="80" text="&#x2588;"/>
      <ListItem name="b" height="80" text="&#x2588;"/>
      <ListItem name="c" height="80" text="&#x2588;" enabled="false"/>
      <ListItem name="d" height="80"/>
    </ListCtrl>
    <MyRichEdit name="edit" height="40" number="true" min="0" max="999" font="0" bkcolor="#FFF0F0F0"
                textcolor="#FF0000FF"/>
  </VerticalLayout></Window>)";

TEST(ControlsLayoutTest, BuildsThroughTheFactoryAndPaints) {
    FactoryWindow window(kLayout);
    ASSERT_NE(window.build(), 0u);
    window.show();
    auto* list = window.findControl(u"list")->interfaceAs<CListCtrlUI>(u"ListCtrlUI");
    auto* edit = window.findControl(u"edit")->interfaceAs<CMyRichEditUI>(u"MyRichEdit");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(list->count(), 4);
    ASSERT_TRUE(list->selectItem(1, false));

    // List 300 x 160 less a 5-pixel inset: columns of 140 with 10 between, rows of 80.
    EXPECT_EQ(window.findControl(u"a")->pos(), (kit::Rect{5, 5, 140, 80}));
    EXPECT_EQ(window.findControl(u"b")->pos(), (kit::Rect{155, 5, 140, 80}));
    EXPECT_EQ(window.findControl(u"c")->pos(), (kit::Rect{5, 95, 140, 80}));
    EXPECT_EQ(edit->pos(), (kit::Rect{0, 160, 300, 40}));
    // The same boxes as Qt's rectangles, for reading the picture.
    const QRect a = kit::ToQRect(window.findControl(u"a")->pos());
    const QRect b = kit::ToQRect(window.findControl(u"b")->pos());
    const QRect c = kit::ToQRect(window.findControl(u"c")->pos());
    const QRect field = kit::ToQRect(edit->pos());

    const QImage image = kit::test::Grab(window);
    EXPECT_EQ(image.pixel(a.left() + 5, a.top() + 5), kItemBk);
    EXPECT_EQ(image.pixel(b.left() + 5, b.top() + 5), kSelectedBk);
    EXPECT_EQ(image.pixel(c.left() + 5, c.top() + 5), kDisabledBk);
    EXPECT_EQ(image.pixel(a.left() + 5, a.bottom()), kLine);
    EXPECT_EQ(image.pixel(a.center()), qRgb(0, 0, 0));      // text colour
    EXPECT_EQ(image.pixel(b.center()), kSelectedText);      // selected text colour
    EXPECT_EQ(image.pixel(field.right() - 5, field.center().y()), kEditBk);

    // Typing through the window's input: only digits that keep the value within 0..999.
    QWidget* widget = kit::WidgetOf(window);
    QTest::mouseClick(widget, Qt::LeftButton, {}, field.center());
    ASSERT_EQ(window.focusedControl(), edit);
    QTest::keyClicks(widget, QStringLiteral("1a2-3"));
    QTest::keyClick(widget, Qt::Key_4);
    EXPECT_EQ(edit->text(), u"123");
    edit->setText(u"\u2588");
    const QImage typed = kit::test::Grab(window);
    EXPECT_EQ(typed.pixel(field.left() + 8, field.center().y()), kEditText);
}

}  // namespace
}  // namespace tarvik
