#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/error_box.h"
#include "kit/strings.h"
#include "platform/process.h"

// The kit's error box on Windows: a system message box, which no test may leave waiting: the
// environment variable TARVIK_ERROR_BOX_TIMEOUT_MS closes it after that many milliseconds.
namespace tarvik::kit {
namespace {

// A message box's own loop ends on WM_QUIT (and posts it again for the loop outside it, which is
// none here: the process ends next).
void CALLBACK EndBox(HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(1); }

}  // namespace

void FailLayout(std::u16string_view layoutFile, std::u16string_view windowName) {
    const std::u16string text =
        u"The window layout \"" + std::u16string(layoutFile) + u"\" could not be loaded.";
    std::fprintf(stderr, "%s\n", ToUtf8(text).c_str());
    std::fflush(stderr);
    const std::u16string caption = windowName.empty() ? std::u16string(u"Error") : std::u16string(windowName);
    if (const char* timeout = std::getenv("TARVIK_ERROR_BOX_TIMEOUT_MS")) {
        char* end = nullptr;
        const long ms = std::strtol(timeout, &end, 10);
        if (end != timeout && *end == '\0' && ms >= 0) SetTimer(nullptr, 0, static_cast<UINT>(ms), EndBox);
    }
    const std::wstring wideText(text.begin(), text.end()), wideCaption(caption.begin(), caption.end());
    MessageBoxW(nullptr, wideText.c_str(), wideCaption.c_str(), MB_OK | MB_ICONERROR);
    ExitProcessNow(1);
}

}  // namespace tarvik::kit
