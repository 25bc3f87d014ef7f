// The three layouts of the embedded skin archive, built and painted by the kit.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <string_view>

#include "geometry_printing.h"
#include "kit/container.h"
#include "kit/qt/image_cache.h"
#include "kit/label.h"
#include "kit/progress.h"
#include "kit/qt/painter.h"
#include "kit/qt/window.h"
#include "skin/skin_archive.h"
#include "kit/skin_resources.h"
#include "kit/strings.h"
#include "kit_test_support.h"
#include "real_layout_checks.h"
#include "platform/resources.h"

namespace tarvik::kit {
namespace {

using test::Grab;
using test::TestWindow;

// Nothing is built yet here: layout name, resource kind and factory are set first because building
// the layout reads them. The caller has to call create(), and the window dies with the returned
// pointer unless it is released.
std::unique_ptr<TestWindow> MakeWindow(const char* layout, ResourceKind kind) {
    auto window = std::make_unique<TestWindow>();
    window->layoutFile_ = FromUtf8(layout);
    window->kind_ = kind;
    window->factory = [](std::u16string_view element) -> std::unique_ptr<Control> {
        // The progress layout contains this element, which the kit leaves to the factory. For
        // other names the factory makes nothing and answers null.
        if (EqualsIgnoringAsciiCase(element, u"MyProgress")) return std::make_unique<Progress>();
        return nullptr;
    };
    return window;
}

Control* Child(Control* container, int index) {
    // The interface pointer is used unchecked, so the argument has to be a container. Indexes
    // start at 0.
    return container->interfaceAs<Container>(u"Container")->itemAt(index);
}

// googletest runs the suite set-up and tear-down for this fixture and again for
// MessageBoxLayoutTest, so main_ is created once per suite. The tests of a suite share it, and one
// that moves it or records notifications in it has to put that right afterwards.
class RealLayoutsTest : public ::testing::Test {
protected:
    // The main window, a zip-resource window, is the first to be created: it loads the archive,
    // and the other two find their layouts in it although they ask for files.
    static void SetUpTestSuite() {
        // Asked before create(), because creating the window is what loads the archive.
        const bool loadedBefore = SkinResources::instance().hasArchive();
        // release() passes ownership to the raw static pointer, which TearDownTestSuite deletes.
        main_ = MakeWindow("Main_dlg.xml", ResourceKind::ZipResource).release();
        main_->create(0, u"Tarvik Manager");
        // The first suite to get here creates the process's first zip-resource window.
        static const bool noArchiveBeforeTheFirstWindow = !loadedBefore;
        // The static above is initialised once in the process. The second suite finds the archive
        // already loaded, yet still sees the first suite's answer and passes.
        ASSERT_TRUE(noArchiveBeforeTheFirstWindow);
        ASSERT_TRUE(SkinResources::instance().hasArchive());
    }
    static void TearDownTestSuite() {
        // Suite tear-down runs before the global environment deletes the QApplication, which a
        // widget must not outlive.
        delete main_;
        main_ = nullptr;
    }
    static TestWindow* main_;
};

TestWindow* RealLayoutsTest::main_ = nullptr;

TEST_F(RealLayoutsTest, TheEmbeddedArchiveFindsEntriesInAnyCaseAndEitherSlash) {
    const auto resource = FindEmbeddedResource("ZIPRES", 116);
    ASSERT_TRUE(resource.has_value());
    const auto archive = SkinArchive::open(*resource);
    ASSERT_NE(archive, nullptr);
    const auto exact = archive->read("button/BT_CLOSE.png");
    ASSERT_TRUE(exact.has_value());
    // The first spelling changes only the slash, the second only the case, so a failure tells
    // which rule broke.
    for (const char* name : {"button\\BT_CLOSE.png", "BUTTON/bt_close.png"}) {
        const auto found = archive->read(name);
        ASSERT_TRUE(found.has_value()) << name;
        EXPECT_EQ(*found, *exact);
    }
    // The image cache has to follow the same name rules. The strip's 180 pixels make four frames
    // of 45, the width TheCloseButtonShowsItsStatePictures steps by.
    EXPECT_EQ(ImageCache::instance().image(u"BUTTON/bt_close.png").size(), QSize(180, 29));
}

TEST_F(RealLayoutsTest, MainWindowGeometry) {
    TestWindow& window = *main_;
    // This needs a screen of at least 1000 x 750, since a window is held to the available area,
    // its minimum size included.
    EXPECT_EQ(WidgetOf(window)->size(), QSize(1000, 750));
    EXPECT_EQ(WidgetOf(window)->minimumSize(), QSize(1000, 750));
    // The line height of the layout's font 4 is measured at run time, so the expected geometry
    // follows the font actually in use.
    layout_checks::ExpectMainWindowGeometry(
        window, QFontMetrics(MakeFont(window.fonts().definition(4))).height());
}

TEST_F(RealLayoutsTest, MainWindowCaptionDragsExceptOnTheCloseButton) {
    TestWindow& window = *main_;
    window.show();
    struct Case {
        QPoint press;
        bool moves;
    };
    // (958, 27) lies on the close button, while (950, 35), 8 pixels to the left and 8 down, still
    // drags.
    const Case cases[] = {{{5, 40}, true}, {{500, 10}, true}, {{950, 35}, true},
                          {{958, 27}, false}, {{500, 60}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.press.x() << "," << c.press.y());
        QWidget* widget = WidgetOf(window);
        const QPoint before = widget->pos();
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, c.press);
        test::MouseMove(widget, c.press + QPoint(7, 3), Qt::LeftButton);
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, c.press + QPoint(7, 3));
        EXPECT_EQ(widget->pos() - before, c.moves ? QPoint(7, 3) : QPoint(0, 0));
        // Without this the drags would add up and later tests would find the shared window
        // elsewhere.
        widget->move(before);
    }
    // A press on the close button may have been recorded, and later tests of the suite use the
    // same window.
    window.notifications.clear();
}

TEST_F(RealLayoutsTest, TheBackgroundIsDrawnNinePieceWithUnscaledCorners) {
    const QImage image = Grab(*main_);
    const QImage& picture = ImageCache::instance().image(u"main_wnd_init_background.png");
    ASSERT_EQ(picture.size(), QSize(1001, 751));
    // Top-left, bottom-left and bottom-right corners, where no control draws.
    const QPoint corners[][2] = {{{0, 0}, {0, 0}}, {{0, 740}, {0, 741}}, {{990, 740}, {991, 741}}};
    // Each pair is an origin in the window and one in the picture. The picture is one pixel larger
    // each way, so window pixels 990 to 999 belong to picture pixels 991 to 1000.
    for (const auto& corner : corners) {
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                // The grab is opaque, so the picture's alpha is set to 255 before the comparison
                // and only the colours can differ.
                ASSERT_EQ(image.pixel(corner[0] + QPoint(x, y)), picture.pixel(corner[1] + QPoint(x, y)) | 0xFF000000u)
                    << x << "," << y;
            }
        }
    }
}

// Every test gets a new message box, so rows hidden, texts changed or clicks recorded in one do
// not reach the next. The main window of the base fixture must exist first: it is the owner and
// has loaded the archive.
class MessageBoxLayoutTest : public RealLayoutsTest {
protected:
    void SetUp() override {
        box = MakeWindow("message_box_dlg.xml", ResourceKind::Files);
        // A handle of 0 means that no window was created, and a fatal failure in SetUp keeps the
        // test body from running.
        ASSERT_NE(box->create(main_->handle(), u"MessageBoxDlg"), 0u);
    }
    void showOnly(const char* row) { layout_checks::ShowOnlyRow(*box, row); }
    std::unique_ptr<TestWindow> box;
};

TEST_F(MessageBoxLayoutTest, EachRowShownAloneSitsAboveTheBottomBand) {
    layout_checks::ExpectMessageBoxRows(*box);
}

TEST_F(MessageBoxLayoutTest, ButtonTextWithAlphaZeroIsDrawnVisibly) {
    showOnly("MB_OK");
    box->show();
    // The button is item 1 of its row. The name check below catches a layout whose order has
    // changed.
    Control* ok = Child(box->findControl(u"MB_OK"), 1);
    ASSERT_EQ(ok->name(), u"OkBtn");
    const QRect area = ToQRect(ok->pos());
    const QImage withText = Grab(*box);
    // Only the caption goes away between the two grabs, so pixels that differ were touched by its
    // glyphs.
    ok->setText(u"");
    const QImage without = Grab(*box);
    int changed = 0, textColoured = 0;
    // QRect's bottom() and right() are the last pixels inside, hence <= here.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (withText.pixel(x, y) == without.pixel(x, y)) continue;
            ++changed;
            const QRgb p = withText.pixel(x, y);
            // 0x1C is 28, so each channel may lie between 25 and 31. Blended glyph edges fall
            // outside that range and count as changed only.
            if (std::abs(qRed(p) - 0x1C) <= 3 && std::abs(qGreen(p) - 0x1C) <= 3 && std::abs(qBlue(p) - 0x1C) <= 3) {
                ++textColoured;
            }
        }
    }
    EXPECT_GT(changed, 10);
    EXPECT_GT(textColoured, 0);
}

// The layout's caption colour is a dark grey: the button pictures under it must be light enough
// for the WCAG AA contrast of 4.5:1 in every state a caption is seen in.
double RelativeLuminance(QRgb colour) {
    // Turns an 8-bit channel into linear light. For 0x1C: 28 / 255 = 0.110, which is above the
    // threshold, and the power curve gives about 0.0116.
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so a grey has the luminance of its single channel value, black 0
    // and white 1.
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) +
           0.0722 * linear(qBlue(colour));
}

double Contrast(QRgb a, QRgb b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // Taking the lighter colour on top makes the argument order irrelevant. White on black gives
    // 1.05 / 0.05 = 21; for 0x1C grey, 4.5 needs a background luminance of about 0.227.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(MessageBoxLayoutTest, ButtonCaptionsReachAaContrastInEveryState) {
    showOnly("MB_YESNO");
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*box)));
    auto* yes = static_cast<Label*>(box->findControl(u"YesBtn"));
    const QRgb caption = yes->textColor() | 0xFF000000u;
    const QPoint away = ToQRect(box->findControl(u"ContentText")->pos()).center();
    const auto lowestContrast = [&] {
        // Where the caption's glyphs change the picture, what lies beneath them.
        const QImage withText = Grab(*box);
        yes->setText(u"");
        const QImage without = Grab(*box);
        yes->setText(u"Yes");
        // Starts above 21, the highest possible ratio. If no glyph were found, 100 would pass as a
        // contrast, which the pixel count below rules out.
        double lowest = 100;
        int glyphPixels = 0;
        const Rect area = yes->pos();
        for (int y = area.y; y < area.endY(); ++y) {
            for (int x = area.x; x < area.endX(); ++x) {
                if (withText.pixel(x, y) == without.pixel(x, y)) continue;
                ++glyphPixels;
                lowest = std::min(lowest, Contrast(caption, without.pixel(x, y)));
            }
        }
        EXPECT_GT(glyphPixels, 10);
        return lowest;
    };
    EXPECT_GE(lowestContrast(), 4.5) << "normal";
    QWidget* widget = WidgetOf(*box);
    const QPoint onYes = ToQRect(yes->pos()).center();
    test::MouseMove(widget, onYes);
    EXPECT_GE(lowestContrast(), 4.5) << "pointer over";
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, onYes);
    EXPECT_GE(lowestContrast(), 4.5) << "pressed";
    // The button is still held while the pointer leaves, so the release makes no click on YesBtn.
    test::MouseMove(widget, away, Qt::LeftButton);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, away);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, away);  // focus off the row
    QTest::keyClick(widget, Qt::Key_Tab);
    ASSERT_TRUE(yes->hasFocus());
    EXPECT_GE(lowestContrast(), 4.5) << "focused";
}

TEST_F(MessageBoxLayoutTest, TheCloseButtonShowsItsStatePictures) {
    showOnly("MB_OK");
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*box)));
    Control* close = box->findControl(u"CloseBtn");
    const QImage& strip = ImageCache::instance().image(u"button/BT_CLOSE.png");
    // A point of the frame that is opaque in the hot and pushed frames.
    const QPoint inFrame(3, 3);
    // A see-through pixel would mix with the window behind it, and the exact comparisons below
    // could not hold.
    ASSERT_EQ(qAlpha(strip.pixel(QPoint(45, 0) + inFrame)), 255);
    ASSERT_EQ(qAlpha(strip.pixel(QPoint(90, 0) + inFrame)), 255);

    QWidget* widget = WidgetOf(*box);
    const QRect area = ToQRect(close->pos());
    test::MouseMove(widget, area.center());
    EXPECT_EQ(Grab(*box).pixel(area.topLeft() + inFrame), strip.pixel(QPoint(45, 0) + inFrame));
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, area.center());
    EXPECT_EQ(Grab(*box).pixel(area.topLeft() + inFrame), strip.pixel(QPoint(90, 0) + inFrame));
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, area.center());
    // The box is new, so a count of one also shows that hovering and pressing alone notified
    // nothing.
    ASSERT_EQ(box->notifications.size(), 1u);
    EXPECT_EQ(box->notifications[0],
              std::make_pair(std::u16string(u"click"), std::u16string(u"CloseBtn")));
}

TEST_F(RealLayoutsTest, ProgressDialogGeometry) {
    auto dialog = MakeWindow("progress_dlg.xml", ResourceKind::Files);
    ASSERT_NE(dialog->create(main_->handle(), u"ProgressDlg"), 0u);
    EXPECT_EQ(dialog->factoryAsked, std::vector<std::u16string>{u"MyProgress"});
    EXPECT_EQ(dialog->root()->pos(), (Rect{0, 0, 449, 150}));  // declared 449 x 346
    EXPECT_EQ(dialog->findControl(u"btnTitle")->pos(), (Rect{10, 0, 300, 20}));
    EXPECT_EQ(dialog->findControl(u"ContentText")->pos(), (Rect{0, 45, 449, 60}));
    Control* band = Child(dialog->root(), 2);
    EXPECT_EQ(band->pos(), (Rect{0, 105, 449, 40}));
    EXPECT_EQ(Child(band, 0)->pos().height, 13);
    // The band's 40 pixels are split as 13, 13 and 14: the rows start at 105, 118 and 131, and the
    // last one takes the spare pixel.
    EXPECT_EQ(Child(band, 1)->pos(), (Rect{0, 118, 449, 13}));
    EXPECT_EQ(Child(band, 2)->pos(), (Rect{0, 131, 449, 14}));
    auto* bar = dialog->findControl(u"myProgressUSB_Task")->interfaceAs<Progress>(u"Progress");
    ASSERT_NE(bar, nullptr);
    // Of the 449 pixels, 149 are left beside the bar: 74 before it and 75 after.
    EXPECT_EQ(bar->pos(), (Rect{74, 118, 300, 9}));
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_TRUE(bar->isHorizontal());
}

}  // namespace
}  // namespace tarvik::kit
