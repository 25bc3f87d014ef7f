// The upgrade dialog's progress bar, painted offscreen and read back by pixels: the fill's
// rectangle for both directions, the range repair, margins and the colour attributes.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "kit/progress.h"
#include "kit/skin_resources.h"
#include "kit/strings.h"
#include "kit_test_support.h"
#include "ui/controls/my_progress_ui.h"
#include "ui/dialogs/progress_dlg.h"
#include "ui/main_wnd.h"

namespace tarvik {
namespace {

using kit::test::Grab;
using kit::test::TestWindow;

constexpr QRgb kSystemBlue = qRgb(0x00, 0x7D, 0xFF);  // the shipped layout's "#FF007DFF"
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kGreen = qRgb(0, 255, 0);

// The pixels of `box` that have exactly `colour`, relative to the box: their bounding rectangle
// (null when there are none) and whether they fill all of it.
struct Coloured {
    QRect bounds;
    bool solid = true;
};

Coloured FindColour(const QImage& image, const QRect& box, QRgb colour) {
    Coloured found;
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (image.pixel(x, y) != colour) continue;
            ++count;
            found.bounds |= QRect(x - box.left(), y - box.top(), 1, 1);
        }
    }
    found.solid = count == found.bounds.width() * found.bounds.height();
    return found;
}

// Channels within 2 of each other: blending rounds.
bool Near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
           std::abs(qBlue(a) - qBlue(b)) <= 2;
}

class ProgressBarTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kit::SkinResources::instance().loadArchiveFromResource(116); }

    // A window holding one bar with `attributes`, built through the progress dialog's factory.
    static std::unique_ptr<TestWindow> BarWindow(const std::string& attributes) {
        auto window = std::make_unique<TestWindow>(R"(<Window size="400,200"><VerticalLayout>
                 <MyProgress name="bar" )" + attributes + R"(/>
               </VerticalLayout></Window>)");
        window->factory = [](std::u16string_view element) {
            return CProgressDlg().createControl(element);
        };
        EXPECT_NE(window->build(), 0u);
        return window;
    }

    static kit::Progress* Bar(kit::LayoutWindow& window, std::u16string_view name) {
        kit::Control* control = window.findControl(name);
        return control != nullptr ? control->interfaceAs<kit::Progress>(u"Progress") : nullptr;
    }
};

// The shipped bar: 300 x 9, margins 3,2,3,3, 0..100. Rows T + 2 to B - 3 are filled, from L + 3.
TEST_F(ProgressBarTest, ShippedBarFillsFromTheLeftInsideItsMargins) {
    struct Case {
        int value;
        int fill;         // pixels
        int storedValue;  // after painting
    };
    const Case cases[] = {
        {50, 147, 50},    // 294 x 50 / 100
        {33, 97, 33},     // 9702 / 100, truncated
        {100, 294, 100},  // ends at R - 3
        {0, 0, 0},
        {150, 294, 100},  // held at the maximum, and kept there
        {-5, 0, 0},       // held at the minimum
    };
    CProgressDlg dialog;
    dialog.setMode(kProgressUpgradeFirmware);
    ASSERT_NE(dialog.create(0, u"ProgressDlg"), 0u);
    kit::Progress* bar = Bar(dialog, u"myProgressUSB_Task");
    ASSERT_NE(bar, nullptr);
    for (const Case& c : cases) {
        bar->setValue(c.value);
        const QImage image = Grab(dialog);
        const QRect box = kit::ToQRect(bar->pos());
        ASSERT_EQ(box.size(), QSize(300, 9));
        const Coloured found = FindColour(image, box, kSystemBlue);
        const QRect expected = c.fill > 0 ? QRect(3, 2, c.fill, 4) : QRect();
        EXPECT_EQ(found.bounds, expected) << c.value;
        EXPECT_TRUE(found.solid) << c.value;
        EXPECT_EQ(bar->value(), c.storedValue) << c.value;
    }
}

TEST_F(ProgressBarTest, FilledRectangleForEachDirectionRangeAndMargins) {
    struct Case {
        const char* what;
        const char* attributes;
        QRect filled;  // relative to the bar; null when nothing is filled
        int storedMax;
        int storedValue;
    };
    const Case cases[] = {
        {"an empty range is painted as max = min + 1",
         R"(width="100" height="10" min="0" max="0" value="1")", {0, 0, 100, 10}, 1, 1},
        {"an empty range at its minimum", R"(width="100" height="10" min="0" max="0" value="0")",
         {}, 1, 0},
        {"a vertical bar fills from the bottom: gap 100 x 75 / 100",
         R"(width="20" height="100" hor="false" value="25")", {0, 75, 20, 25}, 100, 25},
        {"a vertical bar inside margins: gap 92 x 50 / 100 = 46",
         R"(width="20" height="100" hor="false" value="50" margins="2,3,4,5")", {2, 49, 14, 46},
         100, 50},
        {"fewer than four margins: the rest are 0; 95 x 50 / 100 truncated",
         R"(width="100" height="10" value="50" margins="5")", {5, 0, 47, 10}, 100, 50},
        {"a range spanning all 32-bit values, whose plain product would overflow",
         R"(width="300" height="9" margins="3,2,3,3" min="-2147483648" max="2147483647" value="0")",
         {3, 2, 147, 4}, 2147483647, 0},
        {"margins wider than the bar leave nothing to fill",
         R"(width="10" height="10" value="100" margins="6,0,6,0")", {}, 100, 100},
    };
    for (const Case& c : cases) {
        auto window = BarWindow(std::string(R"(progresscolor="#FF0000FF" )") + c.attributes);
        kit::Progress* bar = Bar(*window, u"bar");
        ASSERT_NE(bar, nullptr) << c.what;
        const Coloured found = FindColour(Grab(*window), kit::ToQRect(bar->pos()), kBlue);
        EXPECT_EQ(found.bounds, c.filled) << c.what;
        EXPECT_TRUE(found.solid) << c.what;
        EXPECT_EQ(bar->maximum(), c.storedMax) << c.what;
        EXPECT_EQ(bar->value(), c.storedValue) << c.what;
    }
}

// A 100 x 20 bar on a blue background at 50 %: the left half is the fill, the right half shows
// the background.
TEST_F(ProgressBarTest, ColourAttributesSetTheFillAndOnlyBkcolorTheBackground) {
    struct Case {
        const char16_t* name;
        const char16_t* value;
        QRgb fill;
        QRgb rest;
    };
    const Case cases[] = {
        {u"progresscolor", u"#FFFF0000", kRed, kBlue},
        {u"progresscolor", u"\x01\t  #FF00FF00", kGreen, kBlue},  // codes 1 to 32 are skipped
        {u"progresscolor", u"FF00FF00", kGreen, kBlue},           // the "#" may be left out
        {u"progresscolor", u"#80FF0000", qRgb(128, 0, 127), kBlue},  // half-transparent red
        {u"progresscolor", u"#00FF0000", kBlue, kBlue},              // alpha 0 draws nothing
        {u"bkcolor1", u"#FF00FF00", kGreen, kBlue},                  // the fill, not the background
        {u"bkcolor", u"#FF00FF00", kGreen, kGreen},  // the background; no fill colour was given
    };
    for (const Case& c : cases) {
        auto window = BarWindow(R"(width="100" height="20" value="50" bkcolor="#FF0000FF")");
        kit::Progress* bar = Bar(*window, u"bar");
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->setAttribute(c.name, c.value));
        const QImage image = Grab(*window);
        const QPoint origin = kit::ToQPoint(bar->pos().topLeft());
        const std::string what = kit::ToUtf8(c.name) + "=" + kit::ToUtf8(c.value);
        EXPECT_TRUE(Near(image.pixel(origin + QPoint(25, 10)), c.fill)) << what;
        EXPECT_TRUE(Near(image.pixel(origin + QPoint(75, 10)), c.rest)) << what;
    }
}

// Both factories that know the bar make it whatever the letter case, and nothing else.
TEST_F(ProgressBarTest, FactoriesMakeTheBarByElementNameInAnyCase) {
    CProgressDlg dialog;
    CMainWnd mainWindow;
    kit::LayoutWindow* factories[] = {&dialog, &mainWindow};
    for (kit::LayoutWindow* factory : factories) {
        for (std::u16string_view element : {u"MyProgress", u"myprogress", u"MYPROGRESS"}) {
            const std::unique_ptr<kit::Control> control = factory->createControl(element);
            ASSERT_NE(control, nullptr) << kit::ToUtf8(element);
            EXPECT_EQ(control->className(), u"MyProgressUI");
            EXPECT_EQ(control->getInterface(u"Progress"), control.get());
            EXPECT_EQ(control->getInterface(u"Label"), control.get());
            EXPECT_EQ(control->getInterface(u"Button"), nullptr);
        }
        for (std::u16string_view element : {u"Progress", u"MyProgres", u"MyProgressUI"}) {
            EXPECT_EQ(factory->createControl(element), nullptr) << kit::ToUtf8(element);
        }
    }
}

}  // namespace
}  // namespace tarvik
