#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "kit/geometry.h"

// The record a list hands to its items: how they lay out their text and which colours and
// pictures they paint in each state. Items read it each time they paint, so a change the list
// makes shows at the next repaint.
namespace tarvik::kit {

// Text drawing flags of the text style, with their classic values.
inline constexpr std::uint32_t kDtLeft = 0x0000;
inline constexpr std::uint32_t kDtCenter = 0x0001;
inline constexpr std::uint32_t kDtRight = 0x0002;
inline constexpr std::uint32_t kDtVCenter = 0x0004;
inline constexpr std::uint32_t kDtBottom = 0x0008;
inline constexpr std::uint32_t kDtSingleLine = 0x0020;
inline constexpr std::uint32_t kDtEndEllipsis = 0x8000;

inline constexpr int kMaxListColumns = 32;

struct ListInfo {
    int columnCount = 0;
    std::array<Rect, kMaxListColumns> columns{};
    int font = -1;  // index into the window's fonts; -1 the default font
    std::uint32_t textStyle = 0;
    Edges textPadding;
    // Colours are ARGB; a colour of 0 paints nothing.
    std::uint32_t textColor = 0;
    std::uint32_t bkColor = 0;
    std::u16string bkImage;
    bool alternateBk = false;
    std::uint32_t selectedTextColor = 0;
    std::uint32_t selectedBkColor = 0;
    std::u16string selectedImage;
    std::uint32_t hotTextColor = 0;
    std::uint32_t hotBkColor = 0;
    std::u16string hotImage;
    std::uint32_t disabledTextColor = 0;
    std::uint32_t disabledBkColor = 0;
    std::u16string disabledImage;
    std::uint32_t lineColor = 0;
    bool showHtml = false;
    bool multiExpandable = false;
};

}  // namespace tarvik::kit
