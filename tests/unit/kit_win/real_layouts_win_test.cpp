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
#include "kit/container.h"
#include "kit/layout_window.h"
#include "kit/progress.h"
#include "kit/strings.h"
#include "kit/win/gdiplus_painter.h"
#include "kit/win/win_window.h"
#include "kit/window_backend.h"

namespace tarvik::kit {

// Readable rectangles in failure messages.
void PrintTo(const Rect& r, std::ostream* os) {
    *os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

namespace {

// Feeds LayoutWindow a layout name and resource kind chosen by each test, so one class serves the
// main window and both dialogs.
class SkinWindow : public LayoutWindow {
public:
    SkinWindow(std::u16string layout, ResourceKind kind) : layout_(std::move(layout)), kind_(kind) {}
    std::u16string layoutFile() const override { return layout_; }
    ResourceKind resourceKind() const override { return kind_; }
    int archiveResourceId() const override { return 116; }
    std::unique_ptr<Control> createControl(std::u16string_view element) override {
        // The element name matches in any ASCII case. Any other name gets null, which means this
        // class has no control of its own to offer for it.
        if (EqualsIgnoringAsciiCase(element, u"MyProgress")) return std::make_unique<Progress>();
        return nullptr;
    }

private:
    std::u16string layout_;
    ResourceKind kind_;
};

// The container must answer the Container interface and hold the index, as neither result is
// checked here.
Control* Child(Control* container, int index) {
    return container->interfaceAs<Container>(u"Container")->itemAt(index);
}

// A client rectangle starts at 0,0, so its right and bottom edges are the width and height. The
// zeroed RECT makes a failed call read as 0 x 0.
Size ClientSize(const LayoutWindow& window) {
    RECT r{};
    GetClientRect(win::HwndOf(window), &r);
    return Size{r.right, r.bottom};
}

// All tests share one main window, built once for the suite. The dialog tests pass its handle to
// create, so it must outlive every dialog.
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
    // The suite's set-up does not check what create returned, so a window that was not made stops
    // the test here.
    ASSERT_NE(win::HwndOf(window), nullptr);
    EXPECT_EQ(ClientSize(window), (Size{1000, 750}));
    Control* root = window.root();
    EXPECT_EQ(root->name(), u"layWndBackground");
    EXPECT_EQ(root->pos(), (Rect{0, 0, 1000, 750}));
    Control* titleBar = Child(root, 0);
    EXPECT_EQ(titleBar->pos(), (Rect{0, 0, 1000, 45}));
    EXPECT_EQ(window.findControl(u"btnTitle")->pos(), (Rect{10, 0, 150, 20}));
    EXPECT_FALSE(window.findControl(u"lblModify")->isVisible());
    // The title bar's 1000 pixels less 160 on the left and 45 for the close button leave 795. The
    // two stretches get 397 and 398, and the odd pixel goes to the second: 160 + 397 = 557, 557 +
    // 398 = 955.
    EXPECT_EQ(Child(titleBar, 2)->pos(), (Rect{160, 0, 397, 45}));
    EXPECT_EQ(Child(titleBar, 4)->pos(), (Rect{557, 0, 398, 45}));
    EXPECT_EQ(window.findControl(u"closebtn")->pos(), (Rect{955, 0, 45, 29}));

    Control* content = Child(root, 1);
    EXPECT_EQ(content->pos(), (Rect{0, 45, 1000, 705}));
    const int line = FontLineHeight(window.fonts().definition(4)) + 4;
    // Two text rows take their fixed height and the rest is cut into three equal shares, rounded
    // down. With a line of 24 that is (705 - 48) / 3 = 219.
    const int share = (705 - 2 * line) / 3;
    EXPECT_EQ(Child(content, 0)->pos(), (Rect{0, 45, 1000, line}));
    EXPECT_EQ(Child(content, 0)->text(), u"Tarvik Diagnose ToolsV1.2.0");
    EXPECT_EQ(Child(content, 1)->pos(), (Rect{0, 45 + line, 1000, share}));
    EXPECT_EQ(Child(content, 2)->pos(), (Rect{0, 45 + line + share, 1000, line}));
    EXPECT_EQ(Child(content, 2)->text(), u"No Tarvik Detected");
    Control* instructions = Child(content, 3);
    EXPECT_EQ(instructions->pos(), (Rect{0, 45 + 2 * line + share, 1000, share}));
    // The rows keep the full width of 1000 although they start at x 280. The second begins where
    // the first ends, at 20 + 40 = 60.
    EXPECT_EQ(Child(instructions, 0)->pos(), (Rect{280, instructions->pos().y + 20, 1000, 40}));
    EXPECT_EQ(Child(instructions, 1)->pos(), (Rect{280, instructions->pos().y + 60, 1000, 40}));
}

TEST_F(RealLayoutsWinTest, MessageBoxRowsSitAboveTheBottomBand) {
    SkinWindow box(u"message_box_dlg.xml", ResourceKind::Files);
    ASSERT_NE(box.create(main_->handle(), u"MessageBoxDlg"), 0u);
    EXPECT_EQ(ClientSize(box), (Size{450, 200}));
    struct Case {
        const char* row;
        // Buttons are 80 wide with gaps of 10, centred in 450. Three take 260, so the first starts
        // at (450 - 260) / 2 = 95.
        std::vector<std::pair<int, int>> buttons;  // x ranges, left to right
    };
    const Case cases[] = {
        {"MB_OK", {{185, 265}}},
        {"MB_OKCANCEL", {{140, 220}, {230, 310}}},
        {"MB_YESNO", {{140, 220}, {230, 310}}},
        {"MB_YESNOCANCEL", {{95, 175}, {185, 265}, {275, 355}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Exactly one row is shown at a time, since all four are expected in the same place.
        for (const char* name : {"MB_OK", "MB_OKCANCEL", "MB_YESNO", "MB_YESNOCANCEL"}) {
            box.findControl(FromUtf8(name))->setVisible(std::string_view(name) == c.row);
        }
        // Positions are read only after the pending layout has run, so that they reflect the
        // visibility just set.
        box.applyPendingLayout();
        EXPECT_EQ(box.findControl(u"TitleLabel")->pos(), (Rect{10, 0, 300, 20}));
        EXPECT_EQ(box.findControl(u"CloseBtn")->pos(), (Rect{405, 0, 45, 29}));
        Control* row = box.findControl(FromUtf8(c.row));
        EXPECT_EQ(row->pos(), (Rect{0, 136, 450, 44}));
        std::vector<std::pair<int, int>> buttons;
        auto* container = row->interfaceAs<Container>(u"Container");
        for (int i = 0; i < container->count(); ++i) {
            Control* child = container->itemAt(i);
            // Only the null test matters, so asking for the Button interface as a plain Control is
            // enough. Children that are not buttons are passed over.
            if (child->interfaceAs<Control>(u"Button") == nullptr) continue;
            buttons.emplace_back(child->pos().x, child->pos().endX());
        }
        EXPECT_EQ(buttons, c.buttons);
    }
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
        // The inner scope ends the painter and then the graphics before any pixel of the bitmap is
        // read.
        Gdiplus::Graphics graphics(&bitmap);
        win::GdiplusPainter painter(graphics);
        dialog.paintWindow(painter, Rect{0, 0, size.width, size.height});
    }
    Gdiplus::Color corner, middle;
    // A new ARGB bitmap is fully transparent, so an opaque pixel near the lower left corner proves
    // that something was painted there.
    bitmap.GetPixel(2, size.height - 3, &corner);
    EXPECT_EQ(corner.GetA(), 0xFF);
    int light = 0;
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            bitmap.GetPixel(x, y, &middle);
            // Smoothed glyph edges blend with the background, so near-white pixels are counted
            // instead of looking for exact white at a fixed point.
            if (middle.GetR() > 0xE0 && middle.GetG() > 0xE0 && middle.GetB() > 0xE0) ++light;
        }
    }
    EXPECT_GT(light, 20);
}

}  // namespace
}  // namespace tarvik::kit
