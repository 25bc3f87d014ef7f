// What the Wine test tools (wine-windows, msaa-probe) share: writing to a standard stream, a
// window handle from the command line, the "--desktop NAME" option and moving onto that desktop.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <string>

namespace tarvik::wine_tools {

// The bytes as they are: the C runtime's text mode would turn "\n" into "\r\n".
inline void Write(DWORD stream, const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(stream), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// A handle as a script prints it (0x...), or any number C reads.
inline bool ParseHandle(const wchar_t* text, HWND& window) {
    wchar_t* end = nullptr;
    const unsigned long long value = std::wcstoull(text, &end, 0);
    window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
    return *text != L'\0' && *end == L'\0';
}

// Takes "--desktop NAME" when it comes first at `next`: the name, or an empty string.
inline std::wstring TakeDesktopOption(int argc, wchar_t** argv, int& next) {
    if (next + 1 < argc && std::wcscmp(argv[next], L"--desktop") == 0) {
        next += 2;
        return argv[next - 1];
    }
    return {};
}

// Makes the named desktop this thread's, with `access` besides reading and listing its windows
// (Wine 8's EnumDesktopWindows lists none of another desktop's).
inline bool UseDesktop(const std::wstring& desktop, ACCESS_MASK access = 0) {
    HDESK handle = OpenDesktopW(desktop.c_str(), 0, FALSE,
                                DESKTOP_READOBJECTS | DESKTOP_ENUMERATE | access);
    return handle != nullptr && SetThreadDesktop(handle);
}

}  // namespace tarvik::wine_tools
