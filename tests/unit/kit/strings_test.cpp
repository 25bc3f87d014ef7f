// The kit core's UTF-16 text helpers: the conversions at the UTF-8 edges, white space as the
// notation knows it, and the splitting the layout values use.
#include "kit/strings.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik::kit {
namespace {

TEST(StringsTest, Utf8ToUtf16) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"", u""},
        {"plain", u"plain"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"\x7F\xC2\x80\xDF\xBF", u"\u007F\u0080\u07FF"},
        {"\xE0\xA0\x80\xE4\xB8\xAD\xEF\xBF\xBF", u"\u0800\u4E2D\uFFFF"},
        {"\xED\x9F\xBF\xEE\x80\x80", u"\uD7FF\uE000"},  // either side of the surrogates
        {"\xF0\x90\x80\x80\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", u"\U00010000\U0001F600\U0010FFFF"},
        // Not UTF-8: one U+FFFD for each longest start of a sequence that cannot go on.
        {"\x80", u"\uFFFD"},
        {"a\xBF" "b", u"a\uFFFDb"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},              // overlong "/"
        {"\xC1\xBF", u"\uFFFD\uFFFD"},
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},    // overlong, three bytes
        {"\xF0\x80\x80\xAF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},    // a surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"\xF5\x80", u"\uFFFD\uFFFD"},
        {"\xFE\xFF", u"\uFFFD\uFFFD"},
        {"\xE4\xB8", u"\uFFFD"},                    // cut at the end
        {"\xF0\x9F\x98", u"\uFFFD"},
        {"\xE4\xB8" "a\xE4", u"\uFFFDa\uFFFD"},     // cut by a letter
        {"\xC3\xA9\x80\xC3", u"\u00E9\uFFFD\uFFFD"},
        {"\xF0\x9F\xC3\xA9", u"\uFFFD\u00E9"},      // a new lead inside a sequence starts over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.utf8));
        EXPECT_EQ(FromUtf8(c.utf8), c.utf16);
    }
}

TEST(StringsTest, Utf16ToUtf8) {
    struct Case {
        const char* what;
        std::u16string utf16;
        std::string utf8;
    };
    const Case cases[] = {
        {"ASCII", u"Label 12", "Label 12"},
        {"two bytes", u"caf\u00E9", "caf\xC3\xA9"},
        {"three bytes", u"\u5FAE\u8F6F", "\xE5\xBE\xAE\xE8\xBD\xAF"},
        {"a surrogate pair", u"a\U0001F600z", "a\xF0\x9F\x98\x80z"},
        {"the largest code point", u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {"U+FFFF", u"\uFFFF", "\xEF\xBF\xBF"},
        {"a high surrogate at the end", std::u16string(u"a") + char16_t(0xD83D), "a\xEF\xBF\xBD"},
        {"a high surrogate before a letter", std::u16string(1, char16_t(0xD83D)) + u"z",
         "\xEF\xBF\xBDz"},
        {"a low surrogate alone", std::u16string(1, char16_t(0xDE00)), "\xEF\xBF\xBD"},
        {"two high surrogates, then a low one",
         std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)},
         "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ToUtf8(c.utf16), c.utf8);
    }
}

TEST(StringsTest, WellFormedTextSurvivesTheRoundTrip) {
    for (const std::u16string& text :
         {std::u16string(u"message_box_dlg.xml"), std::u16string(u"\u5FAE\u8F6F\u96C5\u9ED1"),
          std::u16string(u"\U0001F600 \u00E9\u0000\U0010FFFF", 7)}) {
        EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    }
}

TEST(StringsTest, WhiteSpace) {
    // The ASCII controls \t to \r and the Unicode space, line and paragraph separators are white
    // space; other controls and the zero-width characters are not.
    const char16_t spaces[] = {u' ',    u'\t',   u'\n',   u'\v',   u'\f',   u'\r',   0x0085,
                               0x00A0, 0x1680, 0x2000, 0x2005, 0x200A, 0x2028, 0x2029,
                               0x202F, 0x205F, 0x3000};
    const char16_t others[] = {0x0000, 0x0008, 0x000E, 0x001F, u'a',   u'0',   0x007F,
                               0x0084, 0x180E, 0x200B, 0x2060, 0x3001, 0xFEFF, 0xD800};
    for (const char16_t c : spaces) EXPECT_TRUE(IsSpace(c)) << std::hex << int(c);
    for (const char16_t c : others) EXPECT_FALSE(IsSpace(c)) << std::hex << int(c);
}

TEST(StringsTest, TrimmedTakesWhiteSpaceOffBothEndsOnly) {
    struct Case {
        std::u16string_view text;
        std::u16string_view trimmed;
    };
    const Case cases[] = {
        {u"  button.png \t", u"button.png"},
        {u"\r\n a b \n", u"a b"},
        {u"\u3000x\u00A0", u"x"},
        {u"\u2028\u2029", u""},
        {u"   ", u""},
        {u"", u""},
        {u"\u200Bx\uFEFF", u"\u200Bx\uFEFF"},
    };
    for (const Case& c : cases) EXPECT_EQ(Trimmed(c.text), c.trimmed);
}

TEST(StringsTest, SplitKeepsEmptyParts) {
    using Parts = std::vector<std::u16string_view>;
    struct Case {
        std::u16string_view text;
        Parts parts;
    };
    const Case cases[] = {
        {u"3,2,3,3", {u"3", u"2", u"3", u"3"}},
        {u"a,,b", {u"a", u"", u"b"}},
        {u",", {u"", u""}},
        {u"a,", {u"a", u""}},
        {u"abc", {u"abc"}},
        {u"", {u""}},
    };
    for (const Case& c : cases) EXPECT_EQ(Split(c.text, u','), c.parts);
}

TEST(StringsTest, AsciiCaseOnly) {
    EXPECT_EQ(ToLowerAscii(u"HorizontalLayout-\u00C4\u0130"), u"horizontallayout-\u00C4\u0130");
    struct Case {
        std::u16string_view a;
        std::u16string_view b;
        bool equal;
    };
    const Case cases[] = {
        {u"MyRichEdit", u"myRICHedit", true},
        {u"", u"", true},
        {u"Label", u"Labels", false},
        {u"\u00C4", u"\u00E4", false},    // non-ASCII letters keep their case
        {u"K", u"\u212A", false},         // the Kelvin sign is no K
        {u"@[", u"`{", false},            // the neighbours of the letters
    };
    for (const Case& c : cases) EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.equal);
}

TEST(StringsTest, NumberText) {
    struct Case {
        long long value;
        std::u16string_view text;
    };
    const Case cases[] = {
        {0, u"0"}, {-5, u"-5"}, {2147483647, u"2147483647"}, {LLONG_MIN, u"-9223372036854775808"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberText(c.value), c.text);
}

}  // namespace
}  // namespace tarvik::kit
