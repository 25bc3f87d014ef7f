#pragma once

#include <cstdint>

#include "platform/message_numbers.h"

// The classic input vocabulary beyond what the system's logic speaks (platform/message_numbers.h):
// the kit translates Qt's input into these numbers once, at the window's edge.
namespace tarvik::kit {

inline constexpr std::uint32_t WM_RBUTTONDBLCLK = 0x0206;
inline constexpr std::uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr std::uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr std::uint32_t WM_MBUTTONDBLCLK = 0x0209;
inline constexpr std::uint32_t WM_CONTEXTMENU = 0x007B;
inline constexpr std::uint32_t WM_MOUSELEAVE = 0x02A3;

// Mouse key state in wParam of mouse messages (MK_CONTROL is the system's own).
inline constexpr std::uintptr_t MK_LBUTTON = 0x0001;
inline constexpr std::uintptr_t MK_RBUTTON = 0x0002;
inline constexpr std::uintptr_t MK_SHIFT = 0x0004;
inline constexpr std::uintptr_t MK_MBUTTON = 0x0010;

// Wheel distance of one notch.
inline constexpr int WHEEL_DELTA = 120;

// Virtual-key codes the kit produces besides letters ('A'..'Z') and digits ('0'..'9').
inline constexpr std::uintptr_t VK_BACK = 0x08;
inline constexpr std::uintptr_t VK_TAB = 0x09;
inline constexpr std::uintptr_t VK_SHIFT = 0x10;
inline constexpr std::uintptr_t VK_CONTROL = 0x11;
inline constexpr std::uintptr_t VK_MENU = 0x12;
inline constexpr std::uintptr_t VK_PAUSE = 0x13;
inline constexpr std::uintptr_t VK_CAPITAL = 0x14;
inline constexpr std::uintptr_t VK_SPACE = 0x20;
inline constexpr std::uintptr_t VK_PRIOR = 0x21;
inline constexpr std::uintptr_t VK_NEXT = 0x22;
inline constexpr std::uintptr_t VK_END = 0x23;
inline constexpr std::uintptr_t VK_HOME = 0x24;
inline constexpr std::uintptr_t VK_LEFT = 0x25;
inline constexpr std::uintptr_t VK_UP = 0x26;
inline constexpr std::uintptr_t VK_RIGHT = 0x27;
inline constexpr std::uintptr_t VK_DOWN = 0x28;
inline constexpr std::uintptr_t VK_INSERT = 0x2D;
inline constexpr std::uintptr_t VK_DELETE = 0x2E;
inline constexpr std::uintptr_t VK_NUMPAD0 = 0x60;
inline constexpr std::uintptr_t VK_MULTIPLY = 0x6A;
inline constexpr std::uintptr_t VK_ADD = 0x6B;
inline constexpr std::uintptr_t VK_SUBTRACT = 0x6D;
inline constexpr std::uintptr_t VK_DECIMAL = 0x6E;
inline constexpr std::uintptr_t VK_DIVIDE = 0x6F;
inline constexpr std::uintptr_t VK_F1 = 0x70;

// Packs client (or screen) coordinates into lParam as two signed 16-bit halves, x low.
constexpr std::intptr_t PackPoint(int x, int y) {
    return static_cast<std::intptr_t>(
        (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16) |
        static_cast<std::uint16_t>(x));
}
constexpr int PointX(std::intptr_t lParam) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(lParam & 0xFFFF));
}
constexpr int PointY(std::intptr_t lParam) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((lParam >> 16) & 0xFFFF));
}

// The wheel distance in the high half of a WM_MOUSEWHEEL's wParam.
constexpr int WheelDelta(std::uintptr_t wParam) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((wParam >> 16) & 0xFFFF));
}

constexpr bool IsMouseMessage(std::uint32_t message) {
    return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
}
constexpr bool IsKeyMessage(std::uint32_t message) {
    return message >= WM_KEYDOWN && message <= WM_CHAR;
}

}  // namespace tarvik::kit
