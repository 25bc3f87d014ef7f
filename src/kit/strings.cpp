/*
 * Lowers, compares, trims and splits UTF-16 text, and converts it to and from UTF-8. The functions
 * keep no state. Trimmed and Split return views into the caller's buffer, so the text must outlive
 * their results. Both converters take malformed input without failing: they put U+FFFD in its
 * place and go on.
 */
#include "kit/strings.h"

#include <cstdint>

namespace tarvik::kit {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

constexpr char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

// Writes one code point in one to four bytes, the lead byte giving the length and each later byte
// carrying six bits. U+20AC takes the third branch and gives E2 82 AC. Surrogates are not checked
// for here, so ToUtf8 must sort them out first.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::u16string ToLowerAscii(std::u16string_view text) {
    std::u16string lowered(text);
    for (char16_t& c : lowered) c = LowerAscii(c);
    return lowered;
}

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

bool IsSpace(char16_t c) {
    // The range from tab to carriage return also takes in line feed, vertical tab and form feed.
    if (c == u' ' || (c >= u'\t' && c <= u'\r')) return true;
    if (c < 0x80) return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::u16string_view Trimmed(std::u16string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// There is always one part more than there are separators: "a//b" split at "/" gives "a", "" and
// "b", and an empty text gives one empty part.
std::vector<std::u16string_view> Split(std::u16string_view text, char16_t separator) {
    std::vector<std::u16string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::u16string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

std::u16string FromUtf8(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: no sequence gives more UTF-16 units than it has bytes.
    out.reserve(utf8.size());
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    std::size_t i = 0;
    while (i < utf8.size()) {
        const unsigned lead = byte(i);
        if (lead < 0x80) {
            out.push_back(static_cast<char16_t>(lead));
            ++i;
            continue;
        }
        // The number of continuation bytes and the range the first of them must fall in, which
        // rules out overlong forms, surrogates and code points beyond U+10FFFF.
        int more = 0;
        unsigned low = 0x80, high = 0xBF;
        char32_t code = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            code = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            code = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        std::size_t next = i + 1;
        bool valid = more > 0;
        // The narrowed range holds for the first continuation byte only; the loop step widens it
        // again for the rest.
        for (int k = 0; valid && k < more; ++k, low = 0x80, high = 0xBF) {
            if (next >= utf8.size() || byte(next) < low || byte(next) > high) {
                valid = false;
                break;
            }
            code = (code << 6) | (byte(next) & 0x3F);
            ++next;
        }
        // The byte that broke the sequence is not consumed, since it may start a character of its
        // own: E2 82 41 gives one U+FFFD and then "A".
        if (!valid) {
            out.push_back(u'\uFFFD');
            i = next;  // past the bytes that did belong together, at least the lead
            continue;
        }
        // Beyond U+FFFF a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, which splits
        // into D83D and DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i = next;
    }
    return out;
}

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A high surrogate counts as half of a pair only with a low one right behind it. The bound
        // is tested before text[i + 1] is read, so a high surrogate at the end falls through to
        // the replacement.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

std::u16string NumberText(long long value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace tarvik::kit
