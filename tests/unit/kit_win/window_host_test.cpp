#include "kit/win/win_window_host.h"

#include <gtest/gtest.h>

#include "kit/win/gdiplus_painter.h"

// The native window of a layout window on Windows: its frame's hit codes, painting, and the modal
// run over a disabled owner.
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

}  // namespace
}  // namespace tarvik::kit::win
