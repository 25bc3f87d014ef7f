/*
 * Pins down how the text of layout attributes becomes numbers, colours, rectangles, flags, name
 * and value pairs, and picture descriptions. Most tests walk a table of inputs, pass each to one
 * reader and compare the result, naming the failing text in UTF-8. Malformed input matters as much
 * as good input: the readers fall back to zero, clamp, or stop early rather than report an error.
 * The tests share no state, so their order does not matter.
 */
#include "kit/notation.h"

#include <gtest/gtest.h>

#include <QChar>
#include <string>

#include "geometry_printing.h"
#include "kit/image_description.h"
#include "kit/strings.h"

namespace tarvik::kit {
namespace {

TEST(NotationTest, Integers) {
    struct Case {
        const char16_t* text;
        int value;
    };
    // Out-of-range text clamps to the nearest int limit instead of wrapping. The lowest int is
    // written as a subtraction because 2147483648 does not fit an int literal.
    const Case cases[] = {
        {u"13", 13},     {u"  -5", -5},         {u"+7x", 7},        {u"", 0},
        {u"abc", 0},     {u"007", 7},           {u"99999999999", 2147483647},
        {u"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadInt(c.text), c.value) << ToUtf8(c.text);
}

TEST(NotationTest, Colours) {
    struct Case {
        const char16_t* text;
        std::uint32_t argb;
    };
    // The hash is optional and digits are taken up to the first that is not hexadecimal, so #12G4
    // gives 0x12. Nine digits overflow to 0xFFFFFFFF; they do not keep the last eight.
    const Case cases[] = {
        {u"#FF007DFF", 0xFF007DFFu}, {u"#001C1C1C", 0x001C1C1Cu}, {u"  \t#80ff0000", 0x80FF0000u},
        {u"FFFFFFFF", 0xFFFFFFFFu},  {u"#12G4", 0x12u},           {u"", 0u},
        {u"#123456789", 0xFFFFFFFFu},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadColour(c.text), c.argb) << ToUtf8(c.text);
}

TEST(NotationTest, RectanglesAndSizesReadEachNumberAfterTheLastOnesEnd) {
    struct Case {
        const char16_t* text;
        Edges quad;
    };
    // Missing numbers count as zero without shifting the later ones: in "5,,7,8" the empty second
    // place gives 0 and 7 still lands third.
    const Case cases[] = {
        {u"3,2,3,3", {3, 2, 3, 3}},     {u"280,20,0,0", {280, 20, 0, 0}},
        {u"1,2", {1, 2, 0, 0}},         {u"", {0, 0, 0, 0}},
        {u"4, 12, 4, 12", {4, 12, 4, 12}}, {u"5,,7,8", {5, 0, 7, 8}},
        {u"-1,-2,-3,-4", {-1, -2, -3, -4}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadQuad(c.text), c.quad) << ToUtf8(c.text);
    EXPECT_EQ(ReadSize(u"1000,750"), (Size{1000, 750}));
    EXPECT_EQ(ReadSize(u"449"), (Size{449, 0}));
}

// The match is exact, including case and length, so even a trailing blank makes the value false.
TEST(NotationTest, BooleansAreTrueOnlyForExactlyTrue) {
    EXPECT_TRUE(ReadBool(u"true"));
    for (const char16_t* text : {u"True", u"TRUE", u"1", u"", u"true "}) {
        EXPECT_FALSE(ReadBool(text));
    }
}

TEST(NotationTest, AttributeLists) {
    // Either quote character may enclose a value, and the other kind may then appear inside it.
    // The third value therefore comes back whole, with its own inner pairs left unsplit.
    const auto pairs = ReadAttributeList(
        uR"(width="13" showbutton1="false" thumbnormalimage="file='CustomList\vscrollThums.png' corner='4,12,4,12'" x='y')");
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[0], std::make_pair(std::u16string(u"width"), std::u16string(u"13")));
    EXPECT_EQ(pairs[1].second, u"false");
    EXPECT_EQ(pairs[2].second, u"file='CustomList\\vscrollThums.png' corner='4,12,4,12'");
    EXPECT_EQ(pairs[3], std::make_pair(std::u16string(u"x"), std::u16string(u"y")));
    // Reading stops at the first pair that is not well formed.
    EXPECT_EQ(ReadAttributeList(u"a=\"1\" b=2 c=\"3\"").size(), 1u);
    // A value without its closing quote drops the pair altogether; the partial text is not
    // returned.
    EXPECT_EQ(ReadAttributeList(u"a=\"unterminated").size(), 0u);
}

TEST(NotationTest, PictureDescriptions) {
    struct Case {
        const char16_t* text;
        const char16_t* file;
        Rect source;
        Edges corner;
    };
    // The text gives a source as left, top, right, bottom, while Rect holds a position and a size:
    // '45,0,90,29' becomes width 90 - 45 = 45 and height 29 - 0 = 29. Keys may come in any order,
    // and an unknown one such as fade is skipped.
    const Case cases[] = {
        {u"button_hot.png", u"button_hot.png", Rect{}, Edges{}},
        {u"CustomList\\vscrollRail.png", u"CustomList\\vscrollRail.png", Rect{}, Edges{}},
        {u"file='button\\BT_CLOSE.png' source='45,0,90,29'", u"button\\BT_CLOSE.png",
         Rect{45, 0, 45, 29}, Edges{}},
        {u"file='child_wnd_background.png' corner='10,10,10,10'", u"child_wnd_background.png",
         Rect{}, Edges{10, 10, 10, 10}},
        {u"  corner='1,2,3,4'  file='a.png' fade='200' ", u"a.png", Rect{}, Edges{1, 2, 3, 4}},
        {u"file='Progress-bar.png'", u"Progress-bar.png", Rect{}, Edges{}},
        {u"file='x.png' source='0,0,0,0'", u"x.png", Rect{}, Edges{}},
        {u"\u3000 bare.png\u00A0", u"bare.png", Rect{}, Edges{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.text));
        const ImageDescription d = ReadImageDescription(c.text);
        EXPECT_EQ(d.file, c.file);
        // Null sources need only agree on being null; their fields are compared only when a real
        // rectangle is expected.
        EXPECT_EQ(d.source.isNull(), c.source.isNull());
        if (!c.source.isNull()) {
            EXPECT_EQ(d.source, c.source);
        }
        EXPECT_EQ(d.corner, c.corner);
    }
}

// The doubled picture of an entry: "@2x" before the extension of the file's own name, whatever
// the folders and separators before it.
TEST(NotationTest, TheDoubledPictureNameGoesBeforeTheExtension) {
    struct Case {
        std::u16string_view file, doubled;
    };
    // Only a dot after the last slash or backslash can start an extension, so skin.v2/plain gets
    // its suffix at the end. A name's leading dot does not count either: .png becomes .png@2x.
    const Case cases[] = {
        {u"button.png", u"button@2x.png"},
        {u"button\\BT_CLOSE.png", u"button\\BT_CLOSE@2x.png"},
        {u"CustomList/vscroll_up.png", u"CustomList/vscroll_up@2x.png"},
        {u"skin.v2/plain", u"skin.v2/plain@2x"},
        {u"a.b\\c.d.png", u"a.b\\c.d@2x.png"},
        {u".png", u".png@2x"},
        {u"noextension", u"noextension@2x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScaledPictureName(c.file), c.doubled) << ToUtf8(c.file);
    }
}

// The notation's blanks (between attribute pairs, around a bare picture name) are the white space
// the layouts were written against: every UTF-16 code unit as QChar classifies it.
TEST(NotationTest, WhiteSpaceIsQCharsWhiteSpace) {
    // The counter is wider than char16_t because a 16-bit one would wrap from 0xFFFF to 0 and
    // never end the loop.
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const auto unit = static_cast<char16_t>(c);
        ASSERT_EQ(IsSpace(unit), QChar(unit).isSpace()) << std::hex << int(c);
    }
}

}  // namespace
}  // namespace tarvik::kit
