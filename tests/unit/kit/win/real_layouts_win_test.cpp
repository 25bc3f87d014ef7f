// The program's three windows from the embedded skin archive, built on the kit's Win32 back end:
// the same geometry as on Linux (where the line height of the texts enters, it is the back end's
// own), native windows of the layouts' sizes, and pictures and text painted.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/backend.h"
#include "kit/layout_window.h"
#include "kit/progress.h"
#include "kit/strings.h"
#include "kit/win/gdiplus_painter.h"
#include "kit/win/window.h"
#include "kit/window_backend.h"
#include "platform/message_numbers.h"
#include "real_layout_checks.h"
#include "skin_window.h"

namespace tarvik::kit {

// Readable rectangles in failure messages.
void PrintTo(const Rect& r, std::ostream* os) {
    *os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

namespace {

using layout_checks::SkinWindow;

Size ClientSize(const LayoutWindow& window) {
    RECT r{};
    GetClientRect(win::HwndOf(window), &r);
    return Size{r.right, r.bottom};
}

class RealLayoutsWinTest : public ::testing::Test {
protected:
    // The main window loads the archive; the two dialogs find their layouts in it.
    static void SetUpTestSuite() {
        EnsureWindowServices();
        main_ = new SkinWindow(u"Main_dlg.xml", ResourceKind::ZipResource);
        main_->create(0, u"Tarvik Manager");
    }
    static void TearDownTestSuite() {
        delete main_;
        main_ = nullptr;
    }
    static SkinWindow* main_;
};

SkinWindow* RealLayoutsWinTest::main_ = nullptr;

TEST_F(RealLayoutsWinTest, MainWindowGeometry) {
    SkinWindow& window = *main_;
    ASSERT_NE(win::HwndOf(window), nullptr);
    EXPECT_EQ(ClientSize(window), (Size{1000, 750}));
    layout_checks::ExpectMainWindowGeometry(window, FontLineHeight(window.fonts().definition(4)));
}

TEST_F(RealLayoutsWinTest, MessageBoxRowsSitAboveTheBottomBand) {
    SkinWindow box(u"message_box_dlg.xml", ResourceKind::Files);
    ASSERT_NE(box.create(main_->handle(), u"MessageBoxDlg"), 0u);
    EXPECT_EQ(ClientSize(box), (Size{450, 200}));
    layout_checks::ExpectMessageBoxRows(box);
}

// A box that notes whether its owner took input when a message of its own arrived during the run.
class ClosingBox : public SkinWindow {
public:
    ClosingBox() : SkinWindow(u"message_box_dlg.xml", ResourceKind::Files) {}
    std::intptr_t handleMessage(std::uint32_t message, std::uintptr_t wParam,
                                std::intptr_t lParam) override {
        if (message == kWmUser) ownerEnabledDuringRun = IsWindowEnabled(win::HwndOf(*fromHandle(owner())));
        return standardHandling(message, wParam, lParam);
    }
    int ownerEnabledDuringRun = -1;
};

// A modal run over the main window: the owner is disabled while it runs and enabled again after
// it, and the run ends with the result of the close posted to the box.
TEST_F(RealLayoutsWinTest, AModalRunHoldsItsOwnerUntilTheBoxCloses) {
    ClosingBox box;
    ASSERT_NE(box.create(main_->handle(), u"MessageBoxDlg"), 0u);
    // Posted before the run starts: the run delivers them, as it would a click's close.
    ASSERT_TRUE(box.postMessage(kWmUser, 0, 0));
    ASSERT_TRUE(box.postMessage(kWmClose, 7, 0));
    EXPECT_EQ(box.runModal(), 7);
    EXPECT_EQ(box.ownerEnabledDuringRun, 0);
    EXPECT_FALSE(box.exists());
    EXPECT_TRUE(IsWindowEnabled(win::HwndOf(*main_)));
}

TEST_F(RealLayoutsWinTest, ProgressDialogAndItsPaint) {
    SkinWindow dialog(u"progress_dlg.xml", ResourceKind::Files);
    ASSERT_NE(dialog.create(main_->handle(), u"ProgressDlg"), 0u);
    const Size size = ClientSize(dialog);
    EXPECT_EQ(size, dialog.root()->pos().size());
    EXPECT_EQ(size, dialog.attributes().size);
    // Painted into a bitmap as the window paints itself: the background picture, not the empty
    // bitmap, and a text given to the window's label in its white.
    Control* label = dialog.findControl(u"btnTitle");
    ASSERT_NE(label, nullptr);
    label->setText(u"Upgrade Firmware");
    Gdiplus::Bitmap bitmap(size.width, size.height, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&bitmap);
        win::GdiplusPainter painter(graphics);
        dialog.paintWindow(painter, Rect{0, 0, size.width, size.height});
    }
    Gdiplus::Color corner, middle;
    bitmap.GetPixel(2, size.height - 3, &corner);
    EXPECT_EQ(corner.GetA(), 0xFF);
    int light = 0;
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            bitmap.GetPixel(x, y, &middle);
            if (middle.GetR() > 0xE0 && middle.GetG() > 0xE0 && middle.GetB() > 0xE0) ++light;
        }
    }
    EXPECT_GT(light, 20);
}

}  // namespace
}  // namespace tarvik::kit
