// The message box: rows by type, the answers of its buttons, Escape, the close button and a
// close by the system, and a missing title or text.
#include <gtest/gtest.h>

#include <QWidget>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "kit/qt/window.h"
#include "kit/skin_resources.h"
#include "kit/strings.h"
#include "platform/message_numbers.h"
#include "ui/dialogs/message_box_dlg.h"
#include "ui_test_support.h"

namespace tarvik {
namespace {

using test::ClickAt;
using test::ControlText;
using test::PressKey;
using test::WhileModal;

constexpr std::u16string_view kTitle = u"MessageBoxDlg";
constexpr QPoint kCloseButton(427, 14);
constexpr std::array<const char*, 4> kRows = {"MB_OK", "MB_OKCANCEL", "MB_YESNO", "MB_YESNOCANCEL"};

// A message box finds its layout in the skin archive that the main window loads; here the test
// loads it, as the main window would.
class MessageBoxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kit::SkinResources::instance().loadArchiveFromResource(116); }
};

int ShowAndClick(int type, QPoint point, std::string* visibleRows = nullptr) {
    return WhileModal(
        kTitle, [type] { return ShowMessageBox("Title", 0, "Text", type); },
        [&](kit::LayoutWindow& box) {
            if (visibleRows != nullptr) {
                for (const char* row : kRows) {
                    if (box.findControl(kit::FromUtf8(row))->isVisible()) {
                        *visibleRows += row;
                    }
                }
            }
            ClickAt(box, point);
        });
}

struct ButtonCase {
    int type;
    const char* row;  // the one row shown
    QPoint button;    // the centre of a button, from the laid-out row
    int answer;
};

// Button x ranges: Ok 185-265 alone; 140-220 and 230-310 in pairs; 95-175, 185-265 and 275-355 in
// the row of three; every row lies at y 136-180.
constexpr ButtonCase kButtons[] = {
    {kMbOk, "MB_OK", {225, 158}, kIdOk},
    {kMbOkCancel, "MB_OKCANCEL", {180, 158}, kIdOk},
    {kMbOkCancel, "MB_OKCANCEL", {270, 158}, kIdCancel},
    {kMbYesNo, "MB_YESNO", {180, 158}, kIdYes},
    {kMbYesNo, "MB_YESNO", {270, 158}, kIdNo},
    {kMbYesNoCancel, "MB_YESNOCANCEL", {135, 158}, kIdYes},
    {kMbYesNoCancel, "MB_YESNOCANCEL", {225, 158}, kIdNo},
    {kMbYesNoCancel, "MB_YESNOCANCEL", {315, 158}, kIdCancel},
};

TEST_F(MessageBoxTest, EachTypeShowsOneRowWhoseButtonsAnswerByName) {
    for (const ButtonCase& c : kButtons) {
        std::string rows;
        EXPECT_EQ(ShowAndClick(c.type, c.button, &rows), c.answer) << c.row << " " << c.button.x();
        EXPECT_EQ(rows, c.row);
    }
}

TEST_F(MessageBoxTest, OtherTypesShowNoRowAndOnlyTheCloseButtonAnswers) {
    for (int type : {2, 5}) {
        std::string rows;
        // A click where a row's button would be does nothing; the close button answers.
        EXPECT_EQ(WhileModal(
                      kTitle, [type] { return ShowMessageBox("Title", 0, "Text", type); },
                      [&](kit::LayoutWindow& box) {
                          for (const char* row : kRows) {
                              if (box.findControl(kit::FromUtf8(row))->isVisible()) {
                                  rows += row;
                              }
                          }
                          ClickAt(box, {225, 158});
                          ClickAt(box, kCloseButton);
                      }),
                  kIdCancel)
            << type;
        EXPECT_EQ(rows, "") << type;
    }
}

TEST_F(MessageBoxTest, CloseButtonEscapeAndSystemCloseEndEveryType) {
    for (int type : {kMbOk, kMbOkCancel, kMbYesNoCancel, kMbYesNo}) {
        EXPECT_EQ(ShowAndClick(type, kCloseButton), kIdCancel) << type;
        // Enter with no button focused does nothing; Escape answers 1, which is neither Yes nor No.
        EXPECT_EQ(WhileModal(
                      kTitle, [type] { return ShowMessageBox("Title", 0, "Text", type); },
                      [](kit::LayoutWindow& box) {
                          PressKey(box, Qt::Key_Return);
                          PressKey(box, Qt::Key_Escape);
                      }),
                  kIdOk)
            << type;
        // A close by the system is sent, not posted: no result was taken, so 0.
        EXPECT_EQ(WhileModal(
                      kTitle, [type] { return ShowMessageBox("Title", 0, "Text", type); },
                      [](kit::LayoutWindow& box) { kit::WidgetOf(box)->close(); }),
                  0)
            << type;
        // Alt+F4 on a window no window manager took it from is the same system close.
        EXPECT_EQ(WhileModal(
                      kTitle, [type] { return ShowMessageBox("Title", 0, "Text", type); },
                      [](kit::LayoutWindow& box) { PressKey(box, Qt::Key_F4, Qt::AltModifier); }),
                  0)
            << type;
    }
}

// The keyboard alone answers every box: no button has the focus at first, Tab gives it to the
// row's first button and Shift+Tab to its last, both wrap around the row (the close button in
// the title band is no stop), and Space or Enter press the focused button.
TEST_F(MessageBoxTest, TabAndShiftTabMoveOverTheRowAndSpaceOrEnterPress) {
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers = {};
    };
    const Key tab{Qt::Key_Tab}, backtab{Qt::Key_Backtab, Qt::ShiftModifier};
    const Key space{Qt::Key_Space}, enter{Qt::Key_Return};
    struct Case {
        int type;
        std::vector<Key> keys;
        int answer;
    };
    const Case cases[] = {
        {kMbYesNo, {tab, space}, kIdYes},
        {kMbYesNo, {tab, enter}, kIdYes},
        {kMbYesNo, {backtab, space}, kIdNo},
        {kMbYesNo, {tab, tab, enter}, kIdNo},
        {kMbYesNo, {tab, tab, tab, space}, kIdYes},
        {kMbYesNo, {backtab, backtab, space}, kIdYes},
        {kMbOk, {tab, tab, enter}, kIdOk},
        {kMbYesNoCancel, {backtab, enter}, kIdCancel},
        {kMbYesNoCancel, {tab, backtab, space}, kIdCancel},
        {kMbYesNoCancel, {tab, backtab, backtab, space}, kIdNo},
        {kMbOkCancel, {tab, tab, space}, kIdCancel},
    };
    for (const Case& c : cases) {
        std::u16string focusedAtFirst = u"-";
        EXPECT_EQ(WhileModal(
                      kTitle, [&c] { return ShowMessageBox("Title", 0, "Text", c.type); },
                      [&](kit::LayoutWindow& box) {
                          const kit::Control* focused = box.focusedControl();
                          focusedAtFirst = focused != nullptr ? focused->name() : std::u16string();
                          for (const Key& k : c.keys) PressKey(box, k.key, k.modifiers);
                      }),
                  c.answer)
            << c.type << " after " << c.keys.size() << " keys";
        EXPECT_EQ(focusedAtFirst, std::u16string()) << c.type;
    }
}

TEST_F(MessageBoxTest, TitleAndTextAreSetUnlessMissing) {
    struct Case {
        std::optional<std::string> title, text;
        const char* shownTitle;
        const char* shownText;
    };
    const Case cases[] = {
        {"Warning ", "\nManager is already running!", "Warning ", "\nManager is already running!"},
        {std::nullopt, "only text", "", "only text"},
        {"only title", std::nullopt, "only title", ""},
    };
    for (const Case& c : cases) {
        std::u16string title, text;
        WhileModal(
            kTitle,
            [&] {
                return ShowMessageBox(
                    c.title ? std::optional<std::string_view>(*c.title) : std::nullopt, 0,
                    c.text ? std::optional<std::string_view>(*c.text) : std::nullopt, kMbOk);
            },
            [&](kit::LayoutWindow& box) {
                title = ControlText(box, u"TitleLabel");
                text = ControlText(box, u"ContentText");
                PressKey(box, Qt::Key_Escape);
            });
        EXPECT_EQ(kit::ToUtf8(title), c.shownTitle);
        EXPECT_EQ(kit::ToUtf8(text), c.shownText);
    }
}

}  // namespace
}  // namespace tarvik
