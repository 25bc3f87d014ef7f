#pragma once

#include <cstdint>

// The classic message, notification and result numbers the system's logic speaks. They are the
// system's own vocabulary; the kit translates Qt's events into them once, at its edge.
namespace tarvik {

inline constexpr std::uint32_t WM_USER = 0x0400;

inline constexpr std::uint32_t WM_CLOSE = 0x0010;
inline constexpr std::uint32_t WM_QUIT = 0x0012;
inline constexpr std::uint32_t WM_KEYDOWN = 0x0100;
inline constexpr std::uint32_t WM_KEYUP = 0x0101;
inline constexpr std::uint32_t WM_CHAR = 0x0102;
inline constexpr std::uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr std::uint32_t WM_TIMER = 0x0113;
inline constexpr std::uint32_t WM_DEVICECHANGE = 0x0219;

inline constexpr std::uint32_t WM_MOUSEFIRST = 0x0200;
inline constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr std::uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr std::uint32_t WM_MOUSELAST = 0x020E;

inline constexpr std::uintptr_t MK_CONTROL = 0x0008;

// WM_SYSCOMMAND: the system's Close (Alt+F4, the window manager's close button, a task list's
// "Close window"). The low four bits of wParam are the system's own.
inline constexpr std::uintptr_t SC_CLOSE = 0xF060;
constexpr bool IsSystemClose(std::uint32_t message, std::uintptr_t wParam) {
    return message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE;
}

inline constexpr std::uintptr_t VK_RETURN = 0x0D;
inline constexpr std::uintptr_t VK_ESCAPE = 0x1B;

// WM_DEVICECHANGE events and the record type that carries an interface path.
inline constexpr std::uintptr_t DBT_DEVICEARRIVAL = 0x8000;
inline constexpr std::uintptr_t DBT_DEVICEREMOVECOMPLETE = 0x8004;
inline constexpr std::uint32_t DBT_DEVTYP_DEVICEINTERFACE = 5;

// Wait results.
inline constexpr std::int32_t WAIT_OBJECT_0 = 0;
inline constexpr std::int32_t WAIT_TIMEOUT = 258;
inline constexpr std::int32_t WAIT_FAILED = -1;  // 0xFFFFFFFF as a signed 32-bit value

// Dialog results.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

}  // namespace tarvik
