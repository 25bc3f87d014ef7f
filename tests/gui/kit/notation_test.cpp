#include "kit/notation.h"

#include <gtest/gtest.h>

#include "kit/image_description.h"

namespace tarvik::kit {
namespace {

TEST(NotationTest, Integers) {
    struct Case {
        const char16_t* text;
        int value;
    };
    const Case cases[] = {
        {u"13", 13},     {u"  -5", -5},         {u"+7x", 7},        {u"", 0},
        {u"abc", 0},     {u"007", 7},           {u"99999999999", 2147483647},
        {u"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadInt(QStringView(c.text)), c.value) << QStringView(c.text).toString().toStdString();
}

TEST(NotationTest, Colours) {
    struct Case {
        const char16_t* text;
        std::uint32_t argb;
    };
    const Case cases[] = {
        {u"#FF007DFF", 0xFF007DFFu}, {u"#001C1C1C", 0x001C1C1Cu}, {u"  \t#80ff0000", 0x80FF0000u},
        {u"FFFFFFFF", 0xFFFFFFFFu},  {u"#12G4", 0x12u},           {u"", 0u},
        {u"#123456789", 0xFFFFFFFFu},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadColour(QStringView(c.text)), c.argb) << QStringView(c.text).toString().toStdString();
}

TEST(NotationTest, RectanglesAndSizesReadEachNumberAfterTheLastOnesEnd) {
    struct Case {
        const char16_t* text;
        QMargins quad;
    };
    const Case cases[] = {
        {u"3,2,3,3", QMargins(3, 2, 3, 3)},     {u"280,20,0,0", QMargins(280, 20, 0, 0)},
        {u"1,2", QMargins(1, 2, 0, 0)},         {u"", QMargins(0, 0, 0, 0)},
        {u"4, 12, 4, 12", QMargins(4, 12, 4, 12)}, {u"5,,7,8", QMargins(5, 0, 7, 8)},
        {u"-1,-2,-3,-4", QMargins(-1, -2, -3, -4)},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadQuad(QStringView(c.text)), c.quad) << QStringView(c.text).toString().toStdString();
    EXPECT_EQ(ReadSize(u"1000,750"), QSize(1000, 750));
    EXPECT_EQ(ReadSize(u"449"), QSize(449, 0));
}

TEST(NotationTest, BooleansAreTrueOnlyForExactlyTrue) {
    EXPECT_TRUE(ReadBool(u"true"));
    for (const char16_t* text : {u"True", u"TRUE", u"1", u"", u"true "}) EXPECT_FALSE(ReadBool(QStringView(text)));
}

TEST(NotationTest, AttributeLists) {
    const auto pairs = ReadAttributeList(
        uR"(width="13" showbutton1="false" thumbnormalimage="file='CustomList\vscrollThums.png' corner='4,12,4,12'" x='y')");
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[0], std::make_pair(QStringLiteral("width"), QStringLiteral("13")));
    EXPECT_EQ(pairs[1].second, QStringLiteral("false"));
    EXPECT_EQ(pairs[2].second, QStringLiteral("file='CustomList\\vscrollThums.png' corner='4,12,4,12'"));
    EXPECT_EQ(pairs[3], std::make_pair(QStringLiteral("x"), QStringLiteral("y")));
    // Reading stops at the first pair that is not well formed.
    EXPECT_EQ(ReadAttributeList(u"a=\"1\" b=2 c=\"3\"").size(), 1u);
    EXPECT_EQ(ReadAttributeList(u"a=\"unterminated").size(), 0u);
}

TEST(NotationTest, PictureDescriptions) {
    struct Case {
        const char16_t* text;
        QString file;
        QRect source;
        QMargins corner;
    };
    const Case cases[] = {
        {u"button_hot.png", QStringLiteral("button_hot.png"), QRect(), QMargins()},
        {u"CustomList\\vscrollRail.png", QStringLiteral("CustomList\\vscrollRail.png"), QRect(), QMargins()},
        {u"file='button\\BT_CLOSE.png' source='45,0,90,29'", QStringLiteral("button\\BT_CLOSE.png"),
         QRect(45, 0, 45, 29), QMargins()},
        {u"file='child_wnd_background.png' corner='10,10,10,10'",
         QStringLiteral("child_wnd_background.png"), QRect(), QMargins(10, 10, 10, 10)},
        {u"  corner='1,2,3,4'  file='a.png' fade='200' ", QStringLiteral("a.png"), QRect(),
         QMargins(1, 2, 3, 4)},
        {u"file='Progress-bar.png'", QStringLiteral("Progress-bar.png"), QRect(), QMargins()},
        {u"file='x.png' source='0,0,0,0'", QStringLiteral("x.png"), QRect(), QMargins()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringView(c.text).toString().toStdString());
        const ImageDescription d = ReadImageDescription(QStringView(c.text));
        EXPECT_EQ(d.file, c.file);
        EXPECT_EQ(d.source.isNull(), c.source.isNull());
        if (!c.source.isNull()) {
            EXPECT_EQ(d.source, c.source);
        }
        EXPECT_EQ(d.corner, c.corner);
    }
}

}  // namespace
}  // namespace tarvik::kit
