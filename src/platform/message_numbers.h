#pragma once

#include <cstdint>

// The classic message, notification and result numbers the system's logic speaks. They are the
// system's own vocabulary; the kit translates Qt's events into them once, at its edge.
//
// Each is named after its classic counterpart in the project's constant style (WM_CLOSE is
// kWmClose), never with the classic name itself: the Windows headers define those names as
// macros, which would rewrite these declarations in every file that includes both.
namespace tarvik {

inline constexpr std::uint32_t kWmUser = 0x0400;

inline constexpr std::uint32_t kWmClose = 0x0010;
inline constexpr std::uint32_t kWmQuit = 0x0012;
inline constexpr std::uint32_t kWmKeyDown = 0x0100;
inline constexpr std::uint32_t kWmKeyUp = 0x0101;
inline constexpr std::uint32_t kWmChar = 0x0102;
inline constexpr std::uint32_t kWmSysCommand = 0x0112;
inline constexpr std::uint32_t kWmTimer = 0x0113;
inline constexpr std::uint32_t kWmDeviceChange = 0x0219;

inline constexpr std::uint32_t kWmMouseFirst = 0x0200;
inline constexpr std::uint32_t kWmMouseMove = 0x0200;
inline constexpr std::uint32_t kWmLButtonDown = 0x0201;
inline constexpr std::uint32_t kWmLButtonUp = 0x0202;
inline constexpr std::uint32_t kWmLButtonDblClk = 0x0203;
inline constexpr std::uint32_t kWmRButtonDown = 0x0204;
inline constexpr std::uint32_t kWmRButtonUp = 0x0205;
inline constexpr std::uint32_t kWmMouseWheel = 0x020A;
inline constexpr std::uint32_t kWmMouseLast = 0x020E;

inline constexpr std::uintptr_t kMkControl = 0x0008;

// kWmSysCommand: the system's Close (Alt+F4, the window manager's close button, a task list's
// "Close window"). The low four bits of wParam are the system's own.
inline constexpr std::uintptr_t kScClose = 0xF060;
constexpr bool IsSystemClose(std::uint32_t message, std::uintptr_t wParam) {
    return message == kWmSysCommand && (wParam & 0xFFF0) == kScClose;
}

inline constexpr std::uintptr_t kVkReturn = 0x0D;
inline constexpr std::uintptr_t kVkEscape = 0x1B;

// kWmDeviceChange events and the record type that carries an interface path.
inline constexpr std::uintptr_t kDbtDeviceArrival = 0x8000;
inline constexpr std::uintptr_t kDbtDeviceRemoveComplete = 0x8004;
inline constexpr std::uint32_t kDbtDevTypDeviceInterface = 5;

// Wait results.
inline constexpr std::int32_t kWaitObject0 = 0;
inline constexpr std::int32_t kWaitTimeout = 258;
inline constexpr std::int32_t kWaitFailed = -1;  // 0xFFFFFFFF as a signed 32-bit value

// Dialog results.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

}  // namespace tarvik
