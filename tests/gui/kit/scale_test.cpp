// The main window on a small screen at twice the scale (QT_SCALE_FACTOR=2 on 1366 x 768, set by
// CTest): held to the screen's 683 x 384 layout pixels, its texts laid out inside that, and its
// pictures from the doubled set, drawn 1:1 on the device.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <functional>
#include <memory>

#include "geometry_printing.h"
#include "kit/container.h"
#include "kit/qt/image_cache.h"
#include "kit/label.h"
#include "kit/progress.h"
#include "kit/qt/window.h"
#include "kit/strings.h"
#include "kit/window_backend.h"
#include "kit_test_support.h"

namespace tarvik::kit {
namespace {

using test::Grab;
using test::TestWindow;

// Every visible control of the tree under `control`, depth first.
void ForEachControl(Control* control, const std::function<void(Control*)>& visit) {
    if (control == nullptr || !control->isVisible()) return;
    visit(control);
    if (auto* container = control->interfaceAs<Container>(u"Container")) {
        for (int i = 0; i < container->count(); ++i) ForEachControl(container->itemAt(i), visit);
    }
}

class ScaleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        main_ = new TestWindow;
        main_->layoutFile_ = u"Main_dlg.xml";
        main_->kind_ = ResourceKind::ZipResource;
        main_->create(0, u"Tarvik Manager");
    }
    static void TearDownTestSuite() {
        delete main_;
        main_ = nullptr;
    }
    static TestWindow* main_;
};

TestWindow* ScaleTest::main_ = nullptr;

TEST_F(ScaleTest, TheScreenIsSmallAndDoubled) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->devicePixelRatio(), 2.0) << "run with QT_SCALE_FACTOR=2";
    EXPECT_EQ(screen->availableGeometry().size(), QSize(683, 384));
}

TEST_F(ScaleTest, TheMainWindowIsHeldToTheScreenAndLaysItsTextsOutInsideIt) {
    QWidget* widget = WidgetOf(*main_);
    ASSERT_NE(widget, nullptr);
    widget->show();
    main_->applyPendingLayout();
    EXPECT_EQ(widget->size(), QSize(683, 384));
    EXPECT_EQ(main_->nativeWindow()->scale(), 2.0);
    const Rect client{0, 0, 683, 384};
    EXPECT_EQ(main_->root()->pos(), client);
    int texts = 0;
    ForEachControl(main_->root(), [&](Control* control) {
        if (control->interfaceAs<Label>(u"Label") == nullptr) return;
        ++texts;
        const Rect r = control->pos();
        EXPECT_GE(r.x, 0) << ToUtf8(control->text());
        EXPECT_LE(r.endX(), client.width) << ToUtf8(control->text());
    });
    // The title, the two headlines and the two instruction lines.
    EXPECT_GE(texts, 4);
    // The instruction lines start 280 in and end at the window's edge, wrapped to fit there.
    int instructionLines = 0;
    ForEachControl(main_->root(), [&](Control* control) {
        if (control->text().rfind(u"Firstly", 0) != 0 && control->text().rfind(u"Secondly", 0) != 0) {
            return;
        }
        ++instructionLines;
        EXPECT_EQ(control->pos().x, 280);
        EXPECT_EQ(control->pos().endX(), 683);
    });
    EXPECT_EQ(instructionLines, 2);
}

// The background's nine pieces at twice the scale: the corners are the doubled picture's own
// 20 x 20 device pixels (its corners are twice the layout's 10), unscaled. A pixel-doubled 1x
// picture could not give them: every 2 x 2 block of it is one colour.
TEST_F(ScaleTest, PicturesComeFromTheDoubledSetAndItsCornersAreTwiceAsLarge) {
    WidgetOf(*main_)->show();
    const QImage shot = Grab(*main_);
    ASSERT_EQ(shot.size(), QSize(1366, 768));
    const QImage& doubled = ImageCache::instance().image(u"main_wnd_init_background@2x.png");
    ASSERT_EQ(doubled.size(), QSize(2002, 1502));
    const QImage picture = doubled.convertToFormat(QImage::Format_ARGB32);
    bool blockNotUniform = false;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            ASSERT_EQ(shot.pixel(x, y), picture.pixel(x, y)) << x << "," << y;
            const int fromRight = shot.width() - 20 + x, fromBottom = shot.height() - 20 + y;
            ASSERT_EQ(shot.pixel(fromRight, fromBottom),
                      picture.pixel(picture.width() - 20 + x, picture.height() - 20 + y))
                << x << "," << y;
            if (x % 2 == 1 && y % 2 == 1) {
                const QRgb first = shot.pixel(x - 1, y - 1);
                if (shot.pixel(x, y - 1) != first || shot.pixel(x - 1, y) != first ||
                    shot.pixel(x, y) != first) {
                    blockNotUniform = true;
                }
            }
        }
    }
    EXPECT_TRUE(blockNotUniform);
}

}  // namespace
}  // namespace tarvik::kit
