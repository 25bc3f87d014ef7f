// The program's windows at the DPI Wine is given (LogPixels in the prefix's registry, read at
// process start; TARVIK_EXPECTED_DPI names it, 96 when unset): scaled to it, held to the monitor's
// work area, pictures from the doubled set above 100 %, and no dark seam where the nine pieces of
// a background meet. What is checked is what the screen shows: the windows are copied from the
// screen. TARVIK_SCREENSHOTS (a Windows folder) keeps those copies as PNG files.
#include <windows.h>
// GDI+ after windows.h, which it needs.
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "kit/backend.h"
#include "kit/image_description.h"
#include "kit/layout_window.h"
#include "kit/progress.h"
#include "kit/strings.h"
#include "kit/win/gdiplus_painter.h"
#include "kit/win/dpi.h"
#include "kit/win/window.h"
#include "kit/window_backend.h"
#include "real_layout_checks.h"
#include "skin_window.h"

namespace tarvik::kit {
namespace {

using layout_checks::SkinWindow;

UINT ExpectedDpi() {
    const char* value = std::getenv("TARVIK_EXPECTED_DPI");
    return value != nullptr ? static_cast<UINT>(std::atoi(value)) : win::kBaseDpi;
}

// Dispatches the thread's messages for a while, so that the windows are painted.
void Settle(DWORD milliseconds = 600) {
    const DWORD end = GetTickCount() + milliseconds;
    MSG msg;
    while (GetTickCount() < end) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
}

RECT WorkAreaOf(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

// The window as the screen shows it, copied from the screen.
std::unique_ptr<Gdiplus::Bitmap> CopyFromScreen(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
    auto copy = std::unique_ptr<Gdiplus::Bitmap>(Gdiplus::Bitmap::FromHBITMAP(bitmap, nullptr));
    // Detached from the GDI bitmap, which goes now.
    auto own = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(own.get());
        graphics.DrawImage(copy.get(), 0, 0, width, height);
    }
    copy.reset();
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return own;
}

// Keeps a screen copy as NAME-TAG.png in TARVIK_SCREENSHOTS, when it is set; the tag is
// TARVIK_SCREENSHOT_TAG, else the DPI.
void KeepScreenshot(Gdiplus::Bitmap& bitmap, const std::string& name) {
    const char* folder = std::getenv("TARVIK_SCREENSHOTS");
    if (folder == nullptr) return;
    const char* tag = std::getenv("TARVIK_SCREENSHOT_TAG");
    const std::string suffix = tag != nullptr ? std::string(tag) : std::to_string(ExpectedDpi());
    const std::string path = std::string(folder) + "\\" + name + "-" + suffix + ".png";
    const std::wstring wide(path.begin(), path.end());
    // The PNG encoder of GDI+.
    const CLSID png{0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    EXPECT_EQ(bitmap.Save(wide.c_str(), &png, nullptr), Gdiplus::Ok) << path;
}

int Level(Gdiplus::Bitmap& bitmap, int x, int y) {
    Gdiplus::Color c;
    bitmap.GetPixel(x, y, &c);
    return (c.GetR() + c.GetG() + c.GetB()) / 3;
}

// No dark line where two pieces meet: along the line `at` (a row when `rows`, else a column),
// from `from` to `to`, no pixel is darker than both its neighbours across the line by more than
// a few levels (the backgrounds change by about one level per pixel there).
void ExpectNoSeam(Gdiplus::Bitmap& bitmap, bool rows, int at, int from, int to, const char* what) {
    int darker = 0;
    for (int i = from; i < to; ++i) {
        const auto level = [&](int across) {
            return rows ? Level(bitmap, i, across) : Level(bitmap, across, i);
        };
        const int line = level(at), before = level(at - 1), after = level(at + 1);
        if (line + 6 < std::min(before, after)) ++darker;
    }
    EXPECT_EQ(darker, 0) << what << ": " << (rows ? "row " : "column ") << at;
}

class DpiWinTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        EnsureWindowServices();
        main_ = new SkinWindow(u"Main_dlg.xml", ResourceKind::ZipResource);
        main_->create(0, u"Tarvik Manager");
        main_->centre();
        main_->show();
        Settle();
    }
    static void TearDownTestSuite() {
        delete main_;
        main_ = nullptr;
    }
    static SkinWindow* main_;
};

SkinWindow* DpiWinTest::main_ = nullptr;

TEST_F(DpiWinTest, TheMainWindowScalesToTheDpiAndFitsTheWorkArea) {
    const HWND window = win::HwndOf(*main_);
    ASSERT_NE(window, nullptr);
    const UINT dpi = win::WindowDpi(window);
    ASSERT_EQ(dpi, ExpectedDpi());
    const double scale = win::ScaleOf(dpi);
    EXPECT_EQ(main_->nativeWindow()->scale(), scale);

    RECT frame{}, client{};
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    const RECT work = WorkAreaOf(window);
    const int workWidth = work.right - work.left, workHeight = work.bottom - work.top;
    std::printf("DPI %u, work area %d x %d, window %ld x %ld at %ld,%ld\n", dpi, workWidth,
                workHeight, frame.right - frame.left, frame.bottom - frame.top, frame.left, frame.top);
    // 1000 x 750 layout pixels at the scale, but never more than the work area.
    EXPECT_EQ(client.right, std::min(static_cast<int>(std::lround(1000 * scale)), workWidth));
    EXPECT_EQ(client.bottom, std::min(static_cast<int>(std::lround(750 * scale)), workHeight));
    EXPECT_GE(frame.left, work.left);
    EXPECT_GE(frame.top, work.top);
    EXPECT_LE(frame.right, work.right);
    EXPECT_LE(frame.bottom, work.bottom);

    // The layout is for the size the window got: the root covers the client area, and no text
    // reaches past its right edge.
    const Size layoutSize = main_->nativeWindow()->clientSize();
    EXPECT_EQ(main_->root()->pos(), (Rect{0, 0, layoutSize.width, layoutSize.height}));
    const Control* close = main_->findControl(u"closebtn");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->pos().endX(), layoutSize.width);
    // The caption band and the close button scale with the window: a press 10 layout pixels
    // below the top, left of the button, moves the window; one on the button is the button's.
    const auto hit = [&](Point layout) {
        const POINT screen{frame.left + static_cast<LONG>(std::floor((layout.x + 0.5) * scale)),
                           frame.top + static_cast<LONG>(std::floor((layout.y + 0.5) * scale))};
        return SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    };
    EXPECT_EQ(hit(Point{close->pos().x - 20, 10}), HTCAPTION);
    EXPECT_EQ(hit(Point{close->pos().x + 20, 10}), HTCLIENT);
    EXPECT_EQ(hit(Point{layoutSize.width / 2, 44}), HTCAPTION);
    EXPECT_EQ(hit(Point{layoutSize.width / 2, 46}), HTCLIENT);
    EXPECT_EQ(hit(Point{1, layoutSize.height / 2}), HTLEFT);
}

// The background on the screen: its corners come from the doubled picture above 100 %, and no
// dark line shows where its pieces meet (row and column 10 in layout pixels, and the far ones).
TEST_F(DpiWinTest, TheBackgroundIsDrawnFromTheRightPicturesWithoutASeam) {
    const HWND window = win::HwndOf(*main_);
    auto shot = CopyFromScreen(window);
    KeepScreenshot(*shot, "main_window");
    const double scale = main_->nativeWindow()->scale();
    const int width = static_cast<int>(shot->GetWidth()), height = static_cast<int>(shot->GetHeight());
    const int corner = static_cast<int>(std::lround(10 * scale));
    ExpectNoSeam(*shot, true, corner, corner, width - corner, "main window top");
    ExpectNoSeam(*shot, true, height - corner - 1, corner, width - corner, "main window bottom");
    ExpectNoSeam(*shot, false, corner, 50, height - corner, "main window left");
    ExpectNoSeam(*shot, false, width - corner - 1, 50, height - corner, "main window right");

    const Picture picture = FindPicture(u"main_wnd_init_background.png", scale);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.ratio, UsesDoubledPictures(scale) ? 2 : 1);
    // The top-left corner on the screen, pixel for pixel: the corner's 10 x 10 layout pixels
    // cover n x n device pixels, each the picture's pixel under its centre, from the doubled
    // picture's 20 x 20 corner above 100 %. The 1x picture's corner scaled the same way does not
    // give it (checked too, so that the check can tell the two apart).
    const int n = corner;
    const auto sourceOf = [n](int d, int length) { return std::min((2 * d + 1) * length / (2 * n), length - 1); };
    const auto pixelOf = [](const Picture& p, int x, int y) {
        Gdiplus::Color c;
        const_cast<Gdiplus::Bitmap*>(static_cast<const Gdiplus::Bitmap*>(p.handle))->GetPixel(x, y, &c);
        return c.GetValue() | 0xFF000000u;
    };
    const Picture single = FindPicture(u"main_wnd_init_background.png", 1.0);
    ASSERT_EQ(single.ratio, 1);
    const int cornerPixels = 10 * picture.ratio;
    int unlikeTheSingle = 0;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            Gdiplus::Color onScreen;
            shot->GetPixel(x, y, &onScreen);
            const Gdiplus::ARGB seen = onScreen.GetValue() | 0xFF000000u;
            ASSERT_EQ(seen, pixelOf(picture, sourceOf(x, cornerPixels), sourceOf(y, cornerPixels)))
                << x << "," << y;
            if (seen != pixelOf(single, sourceOf(x, 10), sourceOf(y, 10))) ++unlikeTheSingle;
        }
    }
    std::printf("corner: %d of %d device pixels unlike the 1x picture's\n", unlikeTheSingle, n * n);
    if (picture.ratio == 2) {
        EXPECT_GT(unlikeTheSingle, 0);
    }
}

// The message box over the main window: scaled too, and no dark column where the pieces of its
// background and of its button meet.
TEST_F(DpiWinTest, TheMessageBoxScalesAndItsPiecesMeetWithoutASeam) {
    SkinWindow box(u"message_box_dlg.xml", ResourceKind::Files);
    ASSERT_NE(box.create(main_->handle(), u"MessageBoxDlg"), 0u);
    layout_checks::ShowOnlyRow(box, "MB_OK");
    box.findControl(u"TitleLabel")->setText(u"Tarvik Diagnose Tools");
    box.centre();
    box.show();
    Settle();
    const HWND window = win::HwndOf(box);
    const double scale = box.nativeWindow()->scale();
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, std::lround(450 * scale));
    EXPECT_EQ(client.bottom, std::lround(200 * scale));
    auto shot = CopyFromScreen(window);
    KeepScreenshot(*shot, "message_box");
    const int width = static_cast<int>(shot->GetWidth()), height = static_cast<int>(shot->GetHeight());
    const int corner = static_cast<int>(std::lround(10 * scale));
    ExpectNoSeam(*shot, false, corner, corner, height - corner, "box left");
    ExpectNoSeam(*shot, false, width - corner - 1, corner, height - corner, "box right");
    ExpectNoSeam(*shot, true, corner, 60 * scale, width - corner, "box top");
    // The Ok button (185..265 x 136..180): its body's flat rows, away from the rounded corners.
    const Rect button = win::DeviceRect(Rect{185, 136, 80, 44}, scale);
    const int top = button.y + static_cast<int>(14 * scale), bottom = button.y + static_cast<int>(30 * scale);
    ExpectNoSeam(*shot, false, button.x + corner, top, bottom, "button left");
    ExpectNoSeam(*shot, false, button.endX() - corner - 1, top, bottom, "button right");
}

}  // namespace
}  // namespace tarvik::kit
