#include "kit/win/window_host.h"

#include <gtest/gtest.h>

#include "kit/win/gdiplus_painter.h"

// The native window of a layout window on Windows: its frame's hit codes, painting, and the modal
// run over a disabled owner.
namespace tarvik::kit {
// Readable geometry in failure messages.
inline void PrintTo(const Size& s, std::ostream* os) { *os << s.width << " x " << s.height; }
inline void PrintTo(const Point& p, std::ostream* os) { *os << p.x << "," << p.y; }
}  // namespace tarvik::kit

namespace tarvik::kit::win {
namespace {

// A window with a 4-pixel sizebox and a 30-pixel caption band, and a close button in the band
// (at 260..290 x 0..30) that takes presses itself.
struct Window final : HostedWindow {
    FrameArea frameAreaAt(int x, int y) override {
        FrameArea area = FrameAreaAt(width, height, Edges{4, 4, 4, 4}, Edges{0, 0, 0, 30}, x, y, true);
        if (area.kind == FrameArea::Kind::Caption && x >= 260 && x < 290) area.kind = FrameArea::Kind::Client;
        return area;
    }
    void paint(Painter& painter, const Rect&) override {
        FillSolid(painter, Rect{0, 0, width, height}, 0xFF202020);
        FillSolid(painter, Rect{10, 10, 20, 20}, 0xFFFF0000);
    }
    void input(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
    void resized(int w, int h) override {
        width = w;
        height = h;
    }
    void closeRequested() override {
        closeRequests++;
        if (onClose) onClose();
    }
    int width = 0, height = 0, closeRequests = 0;
    std::function<void()> onClose;
};

class WinWindowHostTest : public ::testing::Test {
protected:
    GdiplusSession gdiplus_;
};

TEST_F(WinWindowHostTest, FramePointsAnswerTheirHitCodesAndTheClientIsTheWholeWindow) {
    Window window;
    WinWindowHost host(window, HostOptions{nullptr, L"main", 300, 200, 100, 80});
    ASSERT_TRUE(host.ok()) << GetLastError();
    host.move(100, 50);
    RECT client;
    GetClientRect(host.handle(), &client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);
    EXPECT_EQ(window.width, 300);

    struct Case {
        int x, y;
        LRESULT code;
    };
    const Case cases[] = {
        {150, 10, HTCAPTION},   {150, 100, HTCLIENT},    {270, 10, HTCLIENT},
        {1, 100, HTLEFT},       {298, 100, HTRIGHT},     {150, 1, HTTOP},
        {150, 198, HTBOTTOM},   {1, 1, HTTOPLEFT},       {299, 199, HTBOTTOMRIGHT},
        {298, 1, HTTOPRIGHT},   {2, 198, HTBOTTOMLEFT},  {4, 100, HTCLIENT},
    };
    for (const Case& c : cases) {
        const LRESULT code = SendMessageW(host.handle(), WM_NCHITTEST, 0, MAKELPARAM(100 + c.x, 50 + c.y));
        EXPECT_EQ(code, c.code) << c.x << "," << c.y;
    }
}

// Moved to a monitor of 144 DPI (the system's WM_DPICHANGED, which Wine never sends itself): the
// window takes the suggested rectangle, the hosted window is laid out for its size in layout
// pixels, and the frame's hit areas and mouse points scale with it.
TEST_F(WinWindowHostTest, ANewDpiMovesToTheSuggestedRectangleAndScalesTheLayout) {
    Window window;
    WinWindowHost host(window, HostOptions{nullptr, L"main", 300, 200, 100, 80});
    ASSERT_TRUE(host.ok());
    ASSERT_EQ(host.scale(), 1.0) << "the test prefix runs at 96 DPI";
    RECT suggested{40, 30, 40 + 450, 30 + 300};
    SendMessageW(host.handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(host.scale(), 1.5);
    RECT frame{};
    GetWindowRect(host.handle(), &frame);
    EXPECT_EQ(frame.left, 40);
    EXPECT_EQ(frame.top, 30);
    EXPECT_EQ(frame.right - frame.left, 450);
    EXPECT_EQ(frame.bottom - frame.top, 300);
    EXPECT_EQ(host.clientSize(), (Size{300, 200}));
    EXPECT_EQ(window.width, 300);
    EXPECT_EQ(window.height, 200);

    // The caption band is 30 layout pixels: 45 device pixels; the close button 260..290 is
    // 390..435 on the device.
    struct Case {
        int x, y;
        LRESULT code;
    };
    const Case cases[] = {
        {225, 40, HTCAPTION}, {225, 46, HTCLIENT}, {400, 20, HTCLIENT},
        {1, 150, HTLEFT},     {448, 150, HTRIGHT}, {449, 299, HTBOTTOMRIGHT},
    };
    for (const Case& c : cases) {
        const LRESULT code = SendMessageW(host.handle(), WM_NCHITTEST, 0, MAKELPARAM(40 + c.x, 30 + c.y));
        EXPECT_EQ(code, c.code) << c.x << "," << c.y;
    }
    EXPECT_EQ(host.toLayout(449, 299), (Point{299, 199}));

    // The minimum size is held in layout pixels: 100 x 80 are 150 x 120 on the device.
    host.resize(10, 10);
    GetWindowRect(host.handle(), &frame);
    EXPECT_EQ(frame.right - frame.left, 150);
    EXPECT_EQ(frame.bottom - frame.top, 120);
    // A limit (the work area) holds the device size.
    host.resize(400, 400, Size{500, 360});
    GetWindowRect(host.handle(), &frame);
    EXPECT_EQ(frame.right - frame.left, 500);
    EXPECT_EQ(frame.bottom - frame.top, 360);
    EXPECT_EQ(window.height, 240);

    // Painting at 150 %: the red square at 10..30 is 15..45 on the device.
    Gdiplus::Bitmap bitmap(500, 360, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&bitmap);
        host.render(graphics, Rect{0, 0, 334, 240});
    }
    Gdiplus::Color c;
    bitmap.GetPixel(15, 15, &c);
    EXPECT_EQ(c.GetValue(), 0xFFFF0000u);
    bitmap.GetPixel(44, 44, &c);
    EXPECT_EQ(c.GetValue(), 0xFFFF0000u);
    bitmap.GetPixel(45, 45, &c);
    EXPECT_EQ(c.GetValue(), 0xFF202020u);
    bitmap.GetPixel(14, 14, &c);
    EXPECT_EQ(c.GetValue(), 0xFF202020u);
}

// A window that holds off the end of the session answers the system's query with "not now"
// until the block is lifted. Wine's ShutdownBlockReasonCreate is a stub, so whether the system
// took the reason is not asked here; the refusal is the window's own.
TEST_F(WinWindowHostTest, ABlockedWindowRefusesTheEndOfTheSessionUntilItIsLifted) {
    Window window;
    WinWindowHost host(window, HostOptions{nullptr, L"main", 120, 90, 0, 0});
    ASSERT_TRUE(host.ok()) << GetLastError();
    const auto answer = [&] { return SendMessageW(host.handle(), WM_QUERYENDSESSION, 0, 0); };
    EXPECT_NE(answer(), FALSE);
    host.blockSessionEnd(L"Writing the adapter's firmware");
    EXPECT_EQ(answer(), FALSE);
    EXPECT_EQ(SendMessageW(host.handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), FALSE);
    host.allowSessionEnd();
    EXPECT_NE(answer(), FALSE);
    host.allowSessionEnd();
    EXPECT_NE(answer(), FALSE);
}

TEST_F(WinWindowHostTest, RenderPaintsTheHostedWindow) {
    Window window;
    WinWindowHost host(window, HostOptions{nullptr, L"main", 120, 90, 0, 0});
    ASSERT_TRUE(host.ok());
    Gdiplus::Bitmap bitmap(120, 90, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&bitmap);
        host.render(graphics, Rect{0, 0, 120, 90});
    }
    Gdiplus::Color c;
    bitmap.GetPixel(15, 15, &c);
    EXPECT_EQ(c.GetValue(), 0xFFFF0000u);
    bitmap.GetPixel(50, 50, &c);
    EXPECT_EQ(c.GetValue(), 0xFF202020u);
}

TEST_F(WinWindowHostTest, AModalRunDisablesTheOwnerUntilItEndsAndPassesAQuitOn) {
    Window main, dialog;
    WinWindowHost owner(main, HostOptions{nullptr, L"main", 300, 200, 0, 0});
    WinWindowHost box(dialog, HostOptions{owner.handle(), L"box", 200, 100, 0, 0});
    ASSERT_TRUE(owner.ok());
    ASSERT_TRUE(box.ok());
    EXPECT_EQ(GetWindow(box.handle(), GW_OWNER), owner.handle());

    bool ended = false;
    BOOL ownerEnabledInside = TRUE;
    dialog.onClose = [&] {
        ownerEnabledInside = IsWindowEnabled(owner.handle());
        ended = true;
    };
    // The system's close request, as Alt+F4 sends it, once the loop runs.
    PostMessageW(box.handle(), WM_CLOSE, 0, 0);
    box.runModal([&] { return ended; });
    EXPECT_EQ(dialog.closeRequests, 1);
    EXPECT_FALSE(ownerEnabledInside);
    EXPECT_TRUE(IsWindowEnabled(owner.handle()));

    // A quit during a run ends it and reaches the outer loop.
    PostQuitMessage(3);
    box.runModal([] { return false; });
    EXPECT_TRUE(IsWindowEnabled(owner.handle()));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
}

// The program's icon (this test carries the programs' icon group as resource 1, as the programs
// do): a main window and a dialog answer WM_GETICON with it at the system's big and small sizes,
// and their class carries it too.
TEST_F(WinWindowHostTest, WindowsCarryTheProgramsIcon) {
    Window main, dialog;
    WinWindowHost mainHost(main, HostOptions{nullptr, L"main", 200, 100, 0, 0});
    ASSERT_TRUE(mainHost.ok());
    WinWindowHost dialogHost(dialog, HostOptions{mainHost.handle(), L"dialog", 100, 50, 0, 0});
    ASSERT_TRUE(dialogHost.ok());
    const struct {
        WPARAM which;
        int width;
    } sizes[] = {{ICON_BIG, GetSystemMetrics(SM_CXICON)}, {ICON_SMALL, GetSystemMetrics(SM_CXSMICON)}};
    for (const HWND window : {mainHost.handle(), dialogHost.handle()}) {
        for (const auto& size : sizes) {
            const auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, size.which, 0));
            ASSERT_NE(icon, nullptr) << size.which;
            ICONINFO info{};
            ASSERT_TRUE(GetIconInfo(icon, &info));
            BITMAP bitmap{};
            GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
            EXPECT_EQ(bitmap.bmWidth, size.width) << size.which;
            if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
            if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
        }
    }
    EXPECT_NE(GetClassLongPtrW(mainHost.handle(), GCLP_HICON), 0u);
    EXPECT_NE(GetClassLongPtrW(mainHost.handle(), GCLP_HICONSM), 0u);
}

}  // namespace
}  // namespace tarvik::kit::win
