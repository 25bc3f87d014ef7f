#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "kit/geometry.h"
#include "kit/painter.h"

// The record a list hands to its items: how they lay out their text and which colours and
// pictures they paint in each state. Items read it each time they paint, so a change the list
// makes shows at the next repaint.
namespace tarvik::kit {

// The text style holds the painter's text flags (painter.h), under their classic names.
inline constexpr std::uint32_t kDtLeft = kTextLeft;
inline constexpr std::uint32_t kDtCenter = kTextHCenter;
inline constexpr std::uint32_t kDtRight = kTextRight;
inline constexpr std::uint32_t kDtVCenter = kTextVCenter;
inline constexpr std::uint32_t kDtBottom = kTextBottom;
inline constexpr std::uint32_t kDtSingleLine = kTextSingleLine;
inline constexpr std::uint32_t kDtEndEllipsis = kTextEndEllipsis;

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
