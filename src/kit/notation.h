#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/geometry.h"

// Readers for the layout notation: integers, colours "#AARRGGBB", rectangles "l,t,r,b", sizes
// "w,h", booleans and attribute lists. They never fail: what cannot be read reads as 0 or false,
// and no reader looks past the end of its text.
namespace tarvik::kit {

// A decimal integer as the C library's strtoll reads one: leading blanks (space, tab to carriage
// return), an optional sign, then digits up to the first other character. `end` is the position
// after the last digit, or 0 (the start) when no digits were read, and `value` is then 0. Any
// number of digits is read safely: a value beyond the 64-bit range saturates at its bound.
struct CInteger {
    std::int64_t value = 0;
    std::size_t end = 0;
};
CInteger ReadCInteger(std::u16string_view text);

// A decimal integer as the C library reads one: leading blanks, an optional sign, then digits up
// to the first other character; no digits give 0. Values beyond the 32-bit range are clamped.
// `end`, when given, receives the position after the last character used (the start when no
// digits were read).
int ReadInt(std::u16string_view text, std::size_t* end = nullptr);

// A colour: characters with codes 1 to 32 are skipped, then one "#" if present, then hexadecimal
// digits are read as a 32-bit unsigned number (alpha in the top byte).
std::uint32_t ReadColour(std::u16string_view text);

// Four integers, each read (as ReadInt) from the character after the one that ended the previous
// number: "3,2,3,3" gives 3, 2, 3, 3. Numbers the text does not hold are 0. The four values are
// left, top, right and bottom.
Edges ReadQuad(std::u16string_view text);

// Two integers in the same way: width, height.
Size ReadSize(std::u16string_view text);

// "true" exactly gives true; every other text false.
bool ReadBool(std::u16string_view text);

// A list of name="value" pairs separated by blanks, as a "Default" element carries it. Values may
// also be quoted with "'". Reading stops at the first pair that is not well formed.
std::vector<std::pair<std::u16string, std::u16string>> ReadAttributeList(std::u16string_view text);

}  // namespace tarvik::kit
