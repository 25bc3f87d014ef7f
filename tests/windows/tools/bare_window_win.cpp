// bench_bare_window_win PICTURE: a bare frameless 1000 x 750 Win32 window that paints PICTURE
// stretched over it with GDI+, with nothing else: the leanest way a Windows program shows the
// picture. The start-up benchmark under Wine measures the window program against it, as
// bench_bare_window serves on Linux.
#include <windows.h>
// GDI+ after windows.h, which it needs.
#include <gdiplus.h>

#include <cstdio>
#include <memory>

namespace {

Gdiplus::Bitmap* picture = nullptr;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            const HDC dc = BeginPaint(window, &ps);
            RECT client;
            GetClientRect(window, &client);
            Gdiplus::Graphics graphics(dc);
            graphics.DrawImage(picture, 0, 0, client.right, client.bottom);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 2) {
        std::fprintf(stderr, "usage: bench_bare_window_win PICTURE\n");
        return 2;
    }
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return 1;
    int code = 0;
    {
        // Decoded once into the pixel format GDI+ draws quickest, as the kit keeps its pictures.
        Gdiplus::Bitmap decoded(argv[1]);
        if (decoded.GetLastStatus() != Gdiplus::Ok) {
            std::fprintf(stderr, "bench_bare_window_win: %ls is no picture\n", argv[1]);
            Gdiplus::GdiplusShutdown(token);
            return 2;
        }
        const INT width = static_cast<INT>(decoded.GetWidth()), height = static_cast<INT>(decoded.GetHeight());
        Gdiplus::Bitmap converted(width, height, PixelFormat32bppPARGB);
        {
            Gdiplus::Graphics graphics(&converted);
            graphics.DrawImage(&decoded, 0, 0, width, height);
        }
        picture = &converted;

        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = L"BareWindow";
        RegisterClassExW(&windowClass);
        const int x = (GetSystemMetrics(SM_CXSCREEN) - 1000) / 2;
        const int y = (GetSystemMetrics(SM_CYSCREEN) - 750) / 2;
        const HWND window = CreateWindowExW(WS_EX_APPWINDOW, L"BareWindow", L"Bare window", WS_POPUP,
                                            x, y, 1000, 750, nullptr, nullptr, instance, nullptr);
        if (window == nullptr) {
            code = 1;
        } else {
            ShowWindow(window, SW_SHOW);
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            code = static_cast<int>(msg.wParam);
        }
        picture = nullptr;
    }
    Gdiplus::GdiplusShutdown(token);
    LocalFree(argv);
    return code;
}
