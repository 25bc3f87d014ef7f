/*
 * Turns pieces of layout text into numbers, colours, rectangles, sizes, flags and name/value
 * pairs. ReadCInteger does the digit work in 64 bits and ReadInt narrows its result to an int. The
 * quad and size readers call ReadInt repeatedly through ReadSequence, which uses the reported end
 * position to find where the next number starts. Colours and attribute lists have scanners of
 * their own. No state is kept between calls.
 */
#include "kit/notation.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "kit/strings.h"

namespace tarvik::kit {
namespace {

bool IsCBlank(char16_t u) { return u == u' ' || (u >= u'\t' && u <= u'\r'); }

// The -1 for a character that is no hexadecimal digit is what ends the loop in ReadColour.
int HexValue(char16_t u) {
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

}  // namespace

CInteger ReadCInteger(std::u16string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && IsCBlank(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Two marks are kept because leading zeros are digits but carry no size. For "007" firstDigit
    // is 0 and firstSignificant is 2, so one digit is counted, and a long run of zeros is not
    // mistaken for a huge number.
    const std::size_t firstDigit = i;
    while (i < n && text[i] == u'0') ++i;
    const std::size_t firstSignificant = i;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') ++i;
    // Compared with firstDigit, so "0" is a number with end 1, while a lone "-" returns the empty
    // result with end 0 although i has already passed the sign.
    if (i == firstDigit) return CInteger{};

    // The significant digits in ASCII for from_chars; more than 20 of them are beyond any 64-bit
    // magnitude, so they need not be copied to be known too large.
    constexpr std::size_t kMaxDigits = 20;
    constexpr std::uint64_t kTooLarge = std::numeric_limits<std::uint64_t>::max();
    const std::size_t digits = i - firstSignificant;
    std::uint64_t magnitude = 0;
    if (digits > kMaxDigits) {
        magnitude = kTooLarge;
    } else if (digits > 0) {
        char ascii[kMaxDigits];
        for (std::size_t k = 0; k < digits; ++k) {
            ascii[k] = static_cast<char>(text[firstSignificant + k]);
        }
        // Twenty digits may still be too many, as 2^64 - 1 is itself 20 digits long. On overflow
        // from_chars leaves magnitude untouched, still 0, so the large value has to be set by
        // hand.
        if (std::from_chars(ascii, ascii + digits, magnitude).ec != std::errc{}) {
            magnitude = kTooLarge;
        }
    }

    constexpr std::uint64_t kMaxPositive = std::numeric_limits<std::int64_t>::max();
    CInteger result;
    result.end = i;
    // A magnitude of exactly 2^63 takes the saturating branch too, and the minimum is then its
    // exact value. Smaller magnitudes fit in the signed type before they are negated, so the
    // negation cannot overflow.
    if (negative) {
        result.value = magnitude > kMaxPositive ? std::numeric_limits<std::int64_t>::min()
                                                : -static_cast<std::int64_t>(magnitude);
    } else {
        result.value = magnitude > kMaxPositive ? std::numeric_limits<std::int64_t>::max()
                                                : static_cast<std::int64_t>(magnitude);
    }
    return result;
}

int ReadInt(std::u16string_view text, std::size_t* end) {
    const CInteger read = ReadCInteger(text);
    // The position comes from the unclamped read, so a number too large for an int is still passed
    // over whole.
    if (end != nullptr) *end = read.end;
    return static_cast<int>(std::clamp<std::int64_t>(read.value, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
}

std::uint32_t ReadColour(std::u16string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] >= 1 && text[i] <= 32) ++i;
    if (i < n && text[i] == u'#') ++i;
    std::uint64_t value = 0;
    for (; i < n && HexValue(text[i]) >= 0; ++i) {
        value = value * 16 + static_cast<std::uint64_t>(HexValue(text[i]));
        // Stopping here gives opaque white for more than eight significant digits ("#112345678"
        // ends at its ninth digit) and keeps the 64-bit value from wrapping on longer text.
        if (value > 0xFFFFFFFFu) return 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(value);
}

namespace {

// Reads `count` integers into `out`, each from the character after the one that ended the
// previous number, stopping at the end of the text.
void ReadSequence(std::u16string_view text, int* out, int count) {
    std::size_t at = 0;
    for (int k = 0; k < count; ++k) {
        // After a number that ends the text, `at` is one past the size, and substr would throw
        // there. A position equal to the size is still allowed and reads as 0 from an empty view.
        if (at > text.size()) {
            out[k] = 0;
            continue;
        }
        std::size_t used = 0;
        out[k] = ReadInt(text.substr(at), &used);
        // The one character skipped may be anything, and without digits `used` is 0, so the reader
        // moves on by just that character: "a,5" read as four numbers gives 0, 0, 5, 0.
        at += used + 1;
    }
}

}  // namespace

Edges ReadQuad(std::u16string_view text) {
    int v[4];
    ReadSequence(text, v, 4);
    return Edges{v[0], v[1], v[2], v[3]};
}

Size ReadSize(std::u16string_view text) {
    int v[2];
    ReadSequence(text, v, 2);
    return Size{v[0], v[1]};
}

bool ReadBool(std::u16string_view text) { return text == u"true"; }

std::vector<std::pair<std::u16string, std::u16string>> ReadAttributeList(std::u16string_view text) {
    std::vector<std::pair<std::u16string, std::u16string>> pairs;
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto skipBlanks = [&] {
        while (i < n && IsSpace(text[i])) ++i;
    };
    for (;;) {
        skipBlanks();
        if (i >= n) break;
        const std::size_t nameStart = i;
        while (i < n && text[i] != u'=' && !IsSpace(text[i])) ++i;
        const std::u16string_view name = text.substr(nameStart, i - nameStart);
        skipBlanks();
        // Blanks may stand on both sides of the "=". Leaving the loop here or below keeps the
        // pairs already read.
        if (name.empty() || i >= n || text[i] != u'=') break;
        ++i;
        skipBlanks();
        if (i >= n || (text[i] != u'"' && text[i] != u'\'')) break;
        const char16_t quote = text[i++];
        const std::size_t valueStart = i;
        while (i < n && text[i] != quote) ++i;
        if (i >= n) break;
        // The value is copied as written, with no escapes, and repeated names stay as separate
        // pairs in text order. No blank is needed after the closing quote: a="1"b="2" gives two
        // pairs.
        pairs.emplace_back(std::u16string(name),
                           std::u16string(text.substr(valueStart, i - valueStart)));
        ++i;
    }
    return pairs;
}

}  // namespace tarvik::kit
