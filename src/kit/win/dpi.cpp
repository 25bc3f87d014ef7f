/*
 * Asks user32's own DPI functions first and falls back to the screen's device context where one is
 * missing or answers 0, so callers get a nonzero DPI either way.
 */
#include "kit/win/dpi.h"

namespace tarvik::kit::win {
namespace {

// Looked up at run time rather than imported, so that the program still starts where user32
// has no such function.
template <class Function>
Function User32Function(const char* name) {
    // Takes no reference on the module, so there is nothing to free.
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

UINT ScreenDpi() {
    const HDC screen = GetDC(nullptr);
    if (screen == nullptr) return kBaseDpi;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

}  // namespace

UINT WindowDpi(HWND window) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    // Looked up on the first call only; a null result is kept too, and later calls go straight to
    // the fallback.
    static const auto getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    if (getDpiForWindow != nullptr && window != nullptr) {
        // GetDpiForWindow answers 0 for an invalid window handle.
        if (const UINT dpi = getDpiForWindow(window); dpi != 0) return dpi;
    }
    return ScreenDpi();
}

UINT SystemDpi() {
    using GetDpiForSystemFunction = UINT(WINAPI*)();
    static const auto getDpiForSystem = User32Function<GetDpiForSystemFunction>("GetDpiForSystem");
    if (getDpiForSystem != nullptr) {
        if (const UINT dpi = getDpiForSystem(); dpi != 0) return dpi;
    }
    return ScreenDpi();
}

}  // namespace tarvik::kit::win
