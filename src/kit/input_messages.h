#pragma once

#include <cstdint>

#include "platform/message_numbers.h"

// The classic input vocabulary beyond what the system's logic speaks (platform/message_numbers.h):
// the kit translates Qt's input into these numbers once, at the window's edge.
namespace tarvik::kit {

inline constexpr std::uint32_t kWmRButtonDblClk = 0x0206;
inline constexpr std::uint32_t kWmMButtonDown = 0x0207;
inline constexpr std::uint32_t kWmMButtonUp = 0x0208;
inline constexpr std::uint32_t kWmMButtonDblClk = 0x0209;
inline constexpr std::uint32_t kWmContextMenu = 0x007B;
inline constexpr std::uint32_t kWmMouseLeave = 0x02A3;

// Mouse key state in wParam of mouse messages (kMkControl is the system's own).
inline constexpr std::uintptr_t kMkLButton = 0x0001;
inline constexpr std::uintptr_t kMkRButton = 0x0002;
inline constexpr std::uintptr_t kMkShift = 0x0004;
inline constexpr std::uintptr_t kMkMButton = 0x0010;

// Keyboard modifiers held during an input message (LayoutWindow::keyModifiers()).
inline constexpr unsigned kModShift = 0x1;
inline constexpr unsigned kModControl = 0x2;
inline constexpr unsigned kModAlt = 0x4;

// Wheel distance of one notch.
inline constexpr int kWheelDelta = 120;

// Virtual-key codes the kit produces besides letters ('A'..'Z') and digits ('0'..'9').
inline constexpr std::uintptr_t kVkBack = 0x08;
inline constexpr std::uintptr_t kVkTab = 0x09;
inline constexpr std::uintptr_t kVkShift = 0x10;
inline constexpr std::uintptr_t kVkControl = 0x11;
inline constexpr std::uintptr_t kVkMenu = 0x12;
inline constexpr std::uintptr_t kVkPause = 0x13;
inline constexpr std::uintptr_t kVkCapital = 0x14;
inline constexpr std::uintptr_t kVkSpace = 0x20;
inline constexpr std::uintptr_t kVkPrior = 0x21;
inline constexpr std::uintptr_t kVkNext = 0x22;
inline constexpr std::uintptr_t kVkEnd = 0x23;
inline constexpr std::uintptr_t kVkHome = 0x24;
inline constexpr std::uintptr_t kVkLeft = 0x25;
inline constexpr std::uintptr_t kVkUp = 0x26;
inline constexpr std::uintptr_t kVkRight = 0x27;
inline constexpr std::uintptr_t kVkDown = 0x28;
inline constexpr std::uintptr_t kVkInsert = 0x2D;
inline constexpr std::uintptr_t kVkDelete = 0x2E;
inline constexpr std::uintptr_t kVkNumpad0 = 0x60;
inline constexpr std::uintptr_t kVkMultiply = 0x6A;
inline constexpr std::uintptr_t kVkAdd = 0x6B;
inline constexpr std::uintptr_t kVkSubtract = 0x6D;
inline constexpr std::uintptr_t kVkDecimal = 0x6E;
inline constexpr std::uintptr_t kVkDivide = 0x6F;
inline constexpr std::uintptr_t kVkF1 = 0x70;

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

// The wheel distance in the high half of a kWmMouseWheel's wParam.
constexpr int WheelDelta(std::uintptr_t wParam) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((wParam >> 16) & 0xFFFF));
}

constexpr bool IsMouseMessage(std::uint32_t message) {
    return message >= kWmMouseFirst && message <= kWmMouseLast;
}
constexpr bool IsKeyMessage(std::uint32_t message) {
    return message >= kWmKeyDown && message <= kWmChar;
}

}  // namespace tarvik::kit
