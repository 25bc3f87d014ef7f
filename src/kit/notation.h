#pragma once

#include <QMargins>
#include <QSize>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <utility>
#include <vector>

// Readers for the layout notation: integers, colours "#AARRGGBB", rectangles "l,t,r,b", sizes
// "w,h", booleans and attribute lists. They never fail: what cannot be read reads as 0 or false,
// and no reader looks past the end of its text.
namespace tarvik::kit {

// A decimal integer as the C library reads one: leading blanks, an optional sign, then digits up
// to the first other character; no digits give 0. Values beyond the 32-bit range are clamped.
// `end`, when given, receives the position after the last character used (the start when no
// digits were read).
int ReadInt(QStringView text, qsizetype* end = nullptr);

// A colour: characters with codes 1 to 32 are skipped, then one "#" if present, then hexadecimal
// digits are read as a 32-bit unsigned number (alpha in the top byte).
std::uint32_t ReadColour(QStringView text);

// Four integers, each read (as ReadInt) from the character after the one that ended the previous
// number: "3,2,3,3" gives 3, 2, 3, 3. Numbers the text does not hold are 0. The four values are
// left, top, right and bottom.
QMargins ReadQuad(QStringView text);

// Two integers in the same way: width, height.
QSize ReadSize(QStringView text);

// "true" exactly gives true; every other text false.
bool ReadBool(QStringView text);

// A list of name="value" pairs separated by blanks, as a "Default" element carries it. Values may
// also be quoted with "'". Reading stops at the first pair that is not well formed.
std::vector<std::pair<QString, QString>> ReadAttributeList(QStringView text);

}  // namespace tarvik::kit
