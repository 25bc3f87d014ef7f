// The layout builder and the placement rules, on small layouts written here.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <string>
#include <string_view>

#include "geometry_printing.h"
#include "kit/container.h"
#include "kit/label.h"
#include "kit/layout_reader.h"
#include "kit/linear_placement.h"
#include "kit/progress.h"
#include "kit/qt/painter.h"
#include "kit/strings.h"
#include "kit/text.h"
#include "kit_test_support.h"

namespace tarvik::kit {
namespace {

using test::TestWindow;

// A length of 0 marks a free child. Fixed lengths and the gaps between children are taken off
// first, the free children share the rest equally, and the last of them also gets the remainder of
// the division.
TEST(PlacementTest, ShareLength) {
    struct Case {
        std::vector<int> asked;
        int available;
        int padding;
        std::vector<int> lengths;
    };
    // In the first row 10 + 150 + 45 leaves 795 of 1000, shared as 397 and 398. In the row with
    // padding 5, one gap leaves 26 of 31, so 13 each. Fixed lengths are never cut, even when they
    // exceed what is available, as with 100 in 50 or 30 in 10.
    const Case cases[] = {
        {{10, 150, 0, 0, 45}, 1000, 0, {10, 150, 397, 398, 45}},  // the main title bar
        {{0, 0, 0}, 40, 0, {13, 13, 14}},                        // the progress band
        {{0, 80, 0}, 450, 0, {185, 80, 185}},
        {{0, 80, 10, 80, 10, 80, 0}, 450, 0, {95, 80, 10, 80, 10, 80, 95}},
        {{100, 0}, 50, 0, {100, 0}},   // nothing left: free children get nothing
        {{0, 0}, 31, 5, {13, 13}},     // gaps first
        {{30}, 10, 0, {30}},
        {{}, 100, 0, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ShareLength(c.asked, c.available, c.padding), c.lengths);
}

// A message-box-like layout: a title row, a free message area, four button rows and a band.
constexpr char kRows[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="450,200">
  <VerticalLayout width="450" height="999">
    <HorizontalLayout height="45"><Control width="10"/><Label name="title" width="300" height="20"/><Control/></HorizontalLayout>
    <VerticalLayout name="area"><Text name="content"/></VerticalLayout>
    <HorizontalLayout name="row1" height="44"><Control/><Button name="b1" width="80" height="44"/><Control/></HorizontalLayout>
    <HorizontalLayout name="row2" height="44"><Control/><Button name="b2" width="80" height="44"/><Control width="10"/><Button name="b3" width="80" height="44"/><Control/></HorizontalLayout>
    <HorizontalLayout name="row3" height="44"><Control/></HorizontalLayout>
    <HorizontalLayout name="row4" height="44"><Control/></HorizontalLayout>
    <Control name="band" height="20"/>
  </VerticalLayout>
</Window>)";

// Shows one button row at a time and checks that the other three give up their height to the free
// message area.
TEST(PlacementTest, HiddenRowsTakeNoSpaceAndTheRootCoversTheClientArea) {
    TestWindow window(kRows);
    ASSERT_NE(window.build(), 0u);
    EXPECT_EQ(window.root()->pos(), (Rect{0, 0, 450, 200}));  // declared 450 x 999

    struct Case {
        const char* shown;
        Rect row;
        std::vector<std::pair<const char*, Rect>> buttons;
    };
    // The row starts at 200 - 20 - 44 = 136. One button leaves 370 of 450, so it begins at 185.
    // Two buttons and the 10-pixel gap leave 280, so they begin at 140 and 140 + 80 + 10 = 230.
    const Case cases[] = {
        {"row1", Rect{0, 136, 450, 44}, {{"b1", Rect{185, 136, 80, 44}}}},
        {"row2", Rect{0, 136, 450, 44},
         {{"b2", Rect{140, 136, 80, 44}}, {"b3", Rect{230, 136, 80, 44}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        for (const char* row : {"row1", "row2", "row3", "row4"}) {
            window.findControl(FromUtf8(row))->setVisible(std::string_view(row) == c.shown);
        }
        // Positions are read right below, so the layout pass requested by the visibility changes
        // has to run first.
        window.applyPendingLayout();
        EXPECT_EQ(window.findControl(FromUtf8(c.shown))->pos(), c.row);
        for (const auto& [name, rect] : c.buttons) {
            EXPECT_EQ(window.findControl(FromUtf8(name))->pos(), rect);
        }
        // The area gets what the title row (45), one button row (44) and the band (20) leave of
        // 200, that is 91. It is the same in both cases because the rows are equally high.
        EXPECT_EQ(window.findControl(u"area")->pos(), (Rect{0, 45, 450, 91}));
        EXPECT_EQ(window.findControl(u"band")->pos(), (Rect{0, 180, 450, 20}));
        EXPECT_EQ(window.findControl(u"title")->pos(), (Rect{10, 0, 300, 20}));
    }
}

// A font attribute is an index into the Font elements in document order, so 1 is the 24-pixel
// font. The inset is left, top, right, bottom, which leaves 300 - 5 - 7 = 288 pixels of width for
// the children.
constexpr char kTexts[] = R"(<Window size="300,400">
  <Font name="微软雅黑" size="13"/>
  <Font name="微软雅黑" size="24"/>
  <VerticalLayout inset="5,6,7,8">
    <Label name="line" font="1" text="A line"/>
    <Text name="block" font="0" text="Several words that will not fit on one line of a narrow box at all"/>
    <Text name="fixed" font="0" height="33" text="x"/>
    <Control name="rest"/>
  </VerticalLayout>
</Window>)";

// Expected heights come from Qt's own font metrics rather than fixed numbers, because they depend
// on the fonts installed on the machine.
TEST(PlacementTest, LabelsAskForALineAndTextsForTheirWrappedHeight) {
    TestWindow window(kTexts);
    ASSERT_NE(window.build(), 0u);
    const QFont big = MakeFont(window.fonts().definition(1));
    const QFont small = MakeFont(window.fonts().definition(0));
    EXPECT_EQ(big.pixelSize(), 24);
    EXPECT_EQ(small.pixelSize(), 13);

    // A label without a height asks for its font's line height plus 4 pixels.
    const int lineHeight = QFontMetrics(big).height() + 4;
    EXPECT_EQ(window.findControl(u"line")->pos(), (Rect{5, 6, 288, lineHeight}));

    // The text wraps inside the inner width less its default 2-pixel side padding.
    Control* block = window.findControl(u"block");
    // The height of 10000 is just ample room, so that the width alone decides how the text wraps.
    const int wrapped = QFontMetrics(small)
                            .boundingRect(QRect(0, 0, 288 - 4, 10000),
                                          Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap,
                                          QString::fromStdU16String(block->text()))
                            .height();
    // Guards the test itself: if the text fitted on one line, the next check would say nothing
    // about wrapping.
    EXPECT_GT(wrapped, QFontMetrics(small).height());  // more than one line
    EXPECT_EQ(block->pos(), (Rect{5, 6 + lineHeight, 288, wrapped}));
    // A height given in the layout wins over the height the text would ask for.
    EXPECT_EQ(window.findControl(u"fixed")->pos().height, 33);
    // The free control takes what is left down to the bottom inset.
    EXPECT_EQ(window.findControl(u"rest")->pos().endY(), 400 - 8);

    // A longer text asks for more on the next layout pass.
    block->setText(block->text() + block->text());
    window.applyPendingLayout();
    // Doubling the text must add lines, as the width has not changed.
    EXPECT_GT(block->pos().height, wrapped);
}

// A child that asks for more width than its vertical layout has (a window held to a small
// screen) gets the layout's inner width, and a text wraps for that width.
TEST(PlacementTest, AChildWiderThanItsVerticalLayoutIsNarrowedToIt) {
    // Two limits are tried: the outer layout offers 300 pixels, the inner one 300 - 100 = 200
    // because of its left inset. Both wide children ask for 1000.
    TestWindow window(R"(<Window size="300,400">
      <Font name="微软雅黑" size="13"/>
      <VerticalLayout>
        <Label name="wide" width="1000" text="A line"/>
        <VerticalLayout inset="100,0,0,0">
          <Text name="indented" width="1000" text="Several words that will not fit on one line here"/>
          <Label name="narrow" width="50" text="x"/>
        </VerticalLayout>
      </VerticalLayout></Window>)");
    ASSERT_NE(window.build(), 0u);
    EXPECT_EQ(window.findControl(u"wide")->pos().width, 300);
    Control* indented = window.findControl(u"indented");
    EXPECT_EQ(indented->pos().x, 100);
    EXPECT_EQ(indented->pos().width, 200);
    // The text would fit on one line at the 1000 pixels asked for. Being higher than a line shows
    // that its height was worked out for the narrowed width.
    EXPECT_GT(indented->pos().height, QFontMetrics(MakeFont(window.fonts().definition(0))).height());
    // One that fits keeps its own width.
    EXPECT_EQ(window.findControl(u"narrow")->pos().width, 50);
}

TEST(LayoutReaderTest, AnUnknownElementIsSkippedWithEverythingInside) {
    TestWindow window(R"(<Window size="100,100"><VerticalLayout>
        <Mystery height="30"><Label name="inside" height="10"/><Mystery/></Mystery>
        <Label name="after" height="10"/>
      </VerticalLayout></Window>)");
    ASSERT_NE(window.build(), 0u);
    // Label is an element the kit knows, so its absence shows that the reader passes over the
    // content of a skipped element as well.
    EXPECT_EQ(window.findControl(u"inside"), nullptr);
    ASSERT_NE(window.findControl(u"after"), nullptr);
    // The skipped element asked for a height of 30; a position of 0 shows that it left no gap
    // behind.
    EXPECT_EQ(window.findControl(u"after")->pos().y, 0);
    // The factory was asked about the unknown name once: nothing inside it was read.
    EXPECT_EQ(window.factoryAsked, std::vector<std::u16string>{u"Mystery"});
}

// The layout writes the name in lower case on purpose. The factory receives it as written and has
// to ignore case itself.
TEST(LayoutReaderTest, TheWindowsFactoryBuildsNamesTheKitDoesNotKnow) {
    TestWindow window(R"(<Window size="100,100"><HorizontalLayout>
        <myprogress name="bar" width="30" height="9" max="50" value="20" hor="false"/>
      </HorizontalLayout></Window>)");
    // Must be set before build(), because the factory is called while the layout is being read.
    window.factory = [](std::u16string_view element) -> std::unique_ptr<Control> {
        if (EqualsIgnoringAsciiCase(element, u"MyProgress")) return std::make_unique<Progress>();
        return nullptr;
    };
    ASSERT_NE(window.build(), 0u);
    // Asks the control for its Progress side by name; the check for null below stops the test
    // before a wrong kind of control is used.
    auto* bar = window.findControl(u"bar")->interfaceAs<Progress>(u"Progress");
    ASSERT_NE(bar, nullptr);
    // The attributes of a control made by the factory are applied just as for the kit's own
    // elements, including those that Progress adds.
    EXPECT_EQ(bar->maximum(), 50);
    EXPECT_EQ(bar->value(), 20);
    EXPECT_FALSE(bar->isHorizontal());
    EXPECT_EQ(bar->pos(), (Rect{0, 0, 30, 9}));
}

// A default's value is itself a list of attributes, with its quotes written as &quot;. They are
// applied first, so an attribute on the element, such as the colour of "own", replaces the
// default.
TEST(LayoutReaderTest, DefaultsApplyToTheirKindBeforeTheElementsOwnAttributes) {
    TestWindow window(R"(<Window size="100,100">
        <Default name="Label" value="textcolor=&quot;#FF112233&quot; height=&quot;17&quot;"/>
        <Default name="VScrollBar" value="width=&quot;13&quot;"/>
        <VerticalLayout>
          <Label name="plain"/>
          <Label name="own" textcolor="#FF445566"/>
          <Text name="text"/>
        </VerticalLayout></Window>)");
    ASSERT_NE(window.build(), 0u);
    // A Text can also be reached as a Label here, so the last colour check differs by element name
    // and not by the type of control.
    auto colour = [&](const char16_t* name) {
        return window.findControl(name)->interfaceAs<Label>(u"Label")->textColor();
    };
    EXPECT_EQ(colour(u"plain"), 0xFF112233u);
    EXPECT_EQ(window.findControl(u"plain")->fixedHeight(), 17);
    EXPECT_EQ(colour(u"own"), 0xFF445566u);
    EXPECT_EQ(colour(u"text"), 0xFF000000u);  // a Text is not a Label element
    // Defaults can be kept for a kind that does not occur in the layout and looked up later; the
    // lookup ignores case.
    EXPECT_EQ(window.defaultAttributes(u"vscrollbar"), u"width=\"13\"");
}

// A failed read is an empty result, not a partly built document. The list mixes text that is not
// well-formed XML with well-formed documents that do not describe a window or have no usable root
// control.
TEST(LayoutReaderTest, DocumentsThatCannotBeBuilt) {
    const char* broken[] = {
        "",
        "not xml at all",
        "<Window><VerticalLayout>",                                  // unterminated
        "<Window size=\"10,10\"/>",                                  // no root control
        "<Window><Mystery/></Window>",                               // nothing buildable
        "<Layout><VerticalLayout/></Layout>",                        // not a window
        "<Window><VerticalLayout/></Window><Window/>",               // junk after the window
        "<Window><VerticalLayout></HorizontalLayout></Window>",      // mismatched end
        "<Window><VerticalLayout/></Window>text",                    // text after the window
        "<Window><VerticalLayout name=\"&nowhere;\"/></Window>",     // an undeclared entity
        "<Window><VerticalLayout name=\"\xFF\"/></Window>",           // not UTF-8
        "<Window><VerticalLayout name=\"a\" name=\"b\"/></Window>",   // an attribute twice
        "<?xml version=\"1.0\" encoding=\"GBK\"?><Window><VerticalLayout/></Window>",
        "<x:Window xmlns:x=\"urn:x\"><VerticalLayout/></x:Window>",  // not plainly "Window"
    };
    for (const char* xml : broken) {
        SCOPED_TRACE(xml);
        // Without a factory, a name the kit does not know has nobody left to build it, which is
        // what makes the Mystery case fail.
        EXPECT_FALSE(ReadLayout(xml, nullptr).has_value());
    }
}

// The same root control named "名字 <&>" in the encodings and notations a layout may use.
TEST(LayoutReaderTest, EncodingsAndReferencesGiveTheSameText) {
    // UTF-16, little-endian, with its byte order mark.
    std::string utf16("\xFF\xFE");
    // Writes the low byte first, as little-endian order demands: U+540D becomes 0D 54. The string
    // keeps its own length, so the zero bytes that follow the ASCII characters do not end it.
    for (const char16_t c : std::u16string_view(u"<Window><Control name='名字 &lt;&amp;>'/></Window>")) {
        utf16.push_back(static_cast<char>(c & 0xFF));
        utf16.push_back(static_cast<char>(c >> 8));
    }
    // In order: plain UTF-8; UTF-8 with a byte order mark and numeric references in hexadecimal
    // and decimal (23383 is 0x5B57); an entity declared in the document itself; and the UTF-16
    // text from above.
    const std::string layouts[] = {
        "<Window><Control name=\"\xE5\x90\x8D\xE5\xAD\x97 &lt;&amp;&gt;\"/></Window>",
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Window><Control name=\"&#x540D;&#23383;&#32;&lt;&#38;>\"/></Window>",
        "<!DOCTYPE Window [<!ENTITY n \"\xE5\x90\x8D\xE5\xAD\x97\">]>"
        "<Window><Control name=\"&n; &lt;&amp;&gt;\"/></Window>",
        utf16,
    };
    for (const std::string& xml : layouts) {
        SCOPED_TRACE(xml);
        const auto document = ReadLayout(xml, nullptr);
        ASSERT_TRUE(document.has_value());
        EXPECT_EQ(document->root->name(), u"名字 <&>");
    }
    // A name in ISO-8859-1, as its declaration says.
    const auto latin1 = ReadLayout(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Window><Control name=\"caf\xE9\"/></Window>",
        nullptr);
    ASSERT_TRUE(latin1.has_value());
    // The single byte E9 is é in ISO-8859-1 but would be invalid as UTF-8, so the declared
    // encoding must have been used.
    EXPECT_EQ(latin1->root->name(), u"café");
}

// Reads the document without creating a window, so the values are checked as parsed, before
// anything on screen can change them.
TEST(LayoutReaderTest, WindowAttributesFontsAndOneRootOnly) {
    const auto document = ReadLayout(R"(<Window size="1000,750" mininfo="900,700" sizebox="4,4,4,4" caption="0,0,0,45">
        <Font name="微软雅黑" size="13"/><Font name="微软雅黑" size="24" bold="true"/>
        <VerticalLayout name="first"/>
        <VerticalLayout name="second"/>
      </Window>)", nullptr);
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(document->window.size, (Size{1000, 750}));
    EXPECT_EQ(document->window.minimumSize, (Size{900, 700}));
    EXPECT_EQ(document->window.sizeBox, (Edges{4, 4, 4, 4}));
    // Edges are given as left, top, right, bottom, so the 45 ends up in the bottom field.
    EXPECT_EQ(document->window.caption, (Edges{0, 0, 0, 45}));
    ASSERT_EQ(document->fonts.size(), 2u);
    // The list keeps the order of the Font elements, which matters because controls refer to fonts
    // by index.
    EXPECT_EQ(document->fonts[0].face, u"微软雅黑");
    EXPECT_EQ(document->fonts[1].pixelSize, 24);
    EXPECT_TRUE(document->fonts[1].bold);
    EXPECT_EQ(document->root->name(), u"first");
    // A second control beside the root is dropped without making the document fail, and it is not
    // attached below the first one either.
    EXPECT_EQ(document->root->findControl(u"second"), nullptr);
}

// The names carry the depth, starting at v0 for the root, so the test can tell exactly where the
// reader stops. Going past the limit loses the deeper controls but still gives a window.
TEST(LayoutReaderTest, DeepNestingIsCutOffWithoutHarm) {
    std::string xml = "<Window size=\"50,50\">";
    for (int i = 0; i < 3 * kMaxNesting; ++i) {
        xml += "<VerticalLayout name=\"v" + std::to_string(i) + "\">";
    }
    // As many end tags as start tags, since a document that is not well-formed would be refused as
    // a whole and the limit would not be tested.
    for (int i = 0; i < 3 * kMaxNesting; ++i) xml += "</VerticalLayout>";
    xml += "</Window>";
    TestWindow window(xml.c_str());
    ASSERT_NE(window.build(), 0u);
    EXPECT_NE(window.findControl(u"v0"), nullptr);
    // The last level that is built is kMaxNesting - 1, because counting starts at 0; the next one
    // must be missing.
    EXPECT_NE(window.findControl(u"v" + NumberText(kMaxNesting - 1)), nullptr);
    EXPECT_EQ(window.findControl(u"v" + NumberText(kMaxNesting)), nullptr);
}

TEST(FontTest, TheWindowsFaceFallsBackToASansSerifFace) {
    TestWindow window(R"(<Window size="10,10"><Font name="微软雅黑" size="16"/><Control/></Window>)");
    ASSERT_NE(window.build(), 0u);
    // QFontInfo describes the font Qt really found, while QFont would only repeat the face that
    // was asked for.
    const QFontInfo info(MakeFont(window.fonts().definition(0)));
    EXPECT_EQ(info.pixelSize(), 16);
    EXPECT_FALSE(info.fixedPitch());
    QFont sans;
    sans.setStyleHint(QFont::SansSerif);
    sans.setFamilies(QStringList{QStringLiteral("sans-serif")});
    // Both families are taken after matching, so the test holds whichever sans-serif font the
    // machine provides.
    EXPECT_EQ(info.family(), QFontInfo(sans).family());
}

}  // namespace
}  // namespace tarvik::kit
