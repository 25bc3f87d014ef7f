// The numeric edit field: its attributes and the character filter in front of the field.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "controls_test_support.h"
#include "kit/input_messages.h"
#include "kit/strings.h"
#include "ui/controls/my_rich_edit_ui.h"

namespace tarvik {
namespace {

using test::FactoryWindow;

// A window holding one field named "edit" with the given attributes, focused.
struct EditWindow {
    // Splices the attributes into the field's tag as they stand, so a case can set whatever the
    // markup accepts. When build() fails, edit stays null, which is why the tests assert it before
    // they use it.
    explicit EditWindow(const std::string& attributes)
        : window("<Window size=\"200,40\"><HorizontalLayout><MyRichEdit name=\"edit\" " +
                 attributes + "/></HorizontalLayout></Window>") {
        if (window.build() == 0) return;
        edit = window.findControl(u"edit")->interfaceAs<CMyRichEditUI>(u"MyRichEdit");
        if (edit != nullptr) edit->setFocus();
    }
    // Sends each code unit as a character message to the window, as typing does.
    void type(std::u16string_view keys) {
        // A "\b" in the keys arrives as a character message too, not as a key-down, so it has to
        // get past the character filter like a letter does.
        for (const char16_t key : keys) window.sendMessage(kWmChar, key, 0);
    }

    // Declared before edit because edit points at a control that the window holds; the pointer is
    // good only as long as this struct lives.
    FactoryWindow window;
    CMyRichEditUI* edit = nullptr;
};

TEST(MyRichEditTest, IdentityAndAttributes) {
    CMyRichEditUI edit;
    EXPECT_EQ(edit.className(), u"MyRichEditUI");
    EXPECT_EQ(edit.getInterface(u"MyRichEdit"), &edit);
    // The same object also answers to its base and to the filter interface; the lookup is by exact
    // name, so the lower-case spelling below finds nothing.
    EXPECT_NE(edit.getInterface(u"RichEdit"), nullptr);
    EXPECT_NE(edit.getInterface(u"IMessageFilter"), nullptr);
    EXPECT_EQ(edit.getInterface(u"myrichedit"), nullptr);
    EXPECT_FALSE(edit.isNumber());
    // -1 is the value that stands for "no bound" when typing is checked, so a new field has no
    // range.
    EXPECT_EQ(edit.minValue(), -1);
    EXPECT_EQ(edit.maxValue(), -1);
    EXPECT_EQ(edit.maxChar(), 255);

    struct Case {
        const char16_t* name;
        const char16_t* value;
        int expected;
    };
    // Leading white space is skipped, one sign is accepted, and reading stops at the first
    // character that is no digit: "  -12abc" gives -12. Without a digit right after the sign the
    // result is 0, as for "- 4", and a number too large for an int ends at the nearest limit.
    const std::vector<Case> numbers = {
        {u"min", u"7", 7},         {u"min", u"  -12abc", -12}, {u"min", u"+3", 3},
        {u"min", u"abc", 0},       {u"min", u"", 0},           {u"min", u"- 4", 0},
        {u"max", u"99", 99},       {u"max", u"99999999999", INT_MAX},
        {u"max", u"-99999999999", INT_MIN},                    {u"maxchar", u"\t10", 10},
        {u"maxchar", u"-1", -1},
    };
    for (const Case& c : numbers) {
        SCOPED_TRACE(kit::ToUtf8(c.name) + "=" + kit::ToUtf8(c.value));
        // A new field for each case, so a value left by the case before cannot make this one pass.
        CMyRichEditUI field;
        EXPECT_TRUE(field.setAttribute(c.name, c.value));
        // The names are wrapped in string views to compare their characters; comparing the bare
        // pointers would compare addresses.
        const int got = c.name == std::u16string_view(u"min")   ? field.minValue()
                        : c.name == std::u16string_view(u"max") ? field.maxValue()
                                                                : field.maxChar();
        EXPECT_EQ(got, c.expected);
    }
    // Just the exact text "true" switches number on; other case, "1" or a leading space leaves it
    // off.
    for (const auto& [value, expected] : std::vector<std::pair<const char16_t*, bool>>{
             {u"true", true},
             {u"True", false},
             {u"TRUE", false},
             {u"1", false},
             {u" true", false}}) {
        CMyRichEditUI field;
        field.setAttribute(u"number", value);
        EXPECT_EQ(field.isNumber(), expected) << kit::ToUtf8(value);
    }
    // The field's own text limit is not what "maxchar" sets; other names reach the field.
    CMyRichEditUI field;
    // Read before "maxchar" is set, so the comparison shows that the attribute leaves the field's
    // built-in limit as it was.
    const int limit = field.limitText();
    field.setAttribute(u"maxchar", u"3");
    EXPECT_EQ(field.limitText(), limit);
    EXPECT_TRUE(field.setAttribute(u"textcolor", u"#FF00FF00"));
    EXPECT_EQ(field.textColor(), 0xFF00FF00u);
    EXPECT_FALSE(field.setAttribute(u"Number", u"true"));
}

// Each unit typed is judged by the text it would produce, with the selection replaced, and a
// refused unit leaves the text alone while later ones are still tried. With 0..99, "00799" grows
// to "0079" (79), and the last 9 would make 799, so it is dropped.
TEST(MyRichEditTest, TypingThroughTheFilter) {
    struct Case {
        const char* name;
        std::string attributes;
        std::u16string initial;
        int selStart, selEnd;  // -1, -1: leave the caret at the end of the initial text
        std::u16string typed;
        std::u16string expected;
    };
    // Longer than the default of 255, so a field without a limit can be told from one that has
    // fallen back to the default.
    const std::u16string many(300, u'a');
    const std::string upTo99 = R"(number="true" min="0" max="99")";
    // Some results need a trace. With -5..5, "030" loses its first 0, keeps 3, then loses 0
    // because 30 is above 5. With 10..99 no single digit reaches 10, so typing can never start. In
    // "45" with the 4 selected, 9 would give 95, above 50. A full field at maxchar 3 refuses x
    // even with two characters selected, while "ab" is below the limit, so x replaces it and y and
    // z follow.
    const std::vector<Case> cases = {
        {"number without a range takes digits only", R"(number="true" maxchar="2")", u"", -1, -1,
         u"a-. 1x2\b34567890123456789", u"1234567890123456789"},
        {"0..99 refuses a third 9", upTo99, u"", -1, -1, u"999", u"99"},
        {"0..99 replaces a selection", upTo99, u"99", 0, 2, u"5", u"5"},
        {"0..99 with leading zeros", upTo99, u"", -1, -1, u"00799", u"0079"},
        {"0..99 takes 0 into an empty field", upTo99, u"", -1, -1, u"0", u"0"},
        {"-5..5 refuses 0 and takes 3", R"(number="true" min="-5" max="5")", u"", -1, -1, u"030",
         u"3"},
        {"10..99 refuses every first digit", R"(number="true" min="10" max="99")", u"", -1, -1,
         u"0123456789", u""},
        {"0..50 refuses what the selection would become", R"(number="true" min="0" max="50")",
         u"45", 0, 1, u"9", u"45"},
        {"the value ends at the first non-digit", upTo99, u"5x", -1, -1, u"7", u"5x7"},
        {"a bound of -1 is no bound", R"(number="true" min="-1" max="5")", u"", -1, -1, u"99",
         u"99"},
        {"bounds read as the C library reads them", R"(number="true" min=" 5" max="+9th")", u"",
         -1, -1, u"47", u"7"},
        {"a long number is above the largest maximum",
         R"(number="true" min="0" max="2147483647")", u"", -1, -1, u"21474836479", u"2147483647"},
        {"backspace is no digit", R"(number="true")", u"12", -1, -1, u"\b", u"12"},
        {"maxchar 3", R"(maxchar="3")", u"", -1, -1, u"abcd", u"abc"},
        {"maxchar 3 with part selected", R"(maxchar="3")", u"abc", 0, 2, u"x", u"abc"},
        {"maxchar 3 lets a shorter field grow", R"(maxchar="3")", u"ab", 0, 2, u"xyz", u"xyz"},
        {"maxchar 0 is no limit", R"(maxchar="0")", u"", -1, -1, many, many},
        {"maxchar below 0 is no limit", R"(maxchar="-4")", u"", -1, -1, many, many},
        {"255 characters by default", "", u"", -1, -1, many, many.substr(0, 255)},
        {"hidden", R"(visible="false")", u"", -1, -1, u"12", u""},
        {"disabled", R"(enabled="false")", u"", -1, -1, u"12", u""},
        {"True with a capital T is not number", R"(number="True")", u"", -1, -1, u"a1", u"a1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditWindow w(c.attributes);
        ASSERT_NE(w.edit, nullptr);
        w.edit->setText(c.initial);
        // Without a selection in the case, the caret stays where setText() put it, at the end of
        // the text.
        if (c.selStart >= 0) w.edit->setSel(c.selStart, c.selEnd);
        int startBefore = 0, endBefore = 0;
        w.edit->getSel(startBefore, endBefore);

        w.type(c.typed);
        EXPECT_EQ(w.edit->text(), c.expected);
        // A refused character must not move the caret or drop the selection. When the text did
        // change, the selection has moved with it and there is nothing to compare.
        if (w.edit->text() == c.initial) {
            // Nothing typed: the selection is as the user left it.
            int start = 0, end = 0;
            w.edit->getSel(start, end);
            EXPECT_EQ(start, startBefore);
            EXPECT_EQ(end, endBefore);
        }
    }
}

// What the filter answers for one message, and whether the field took it.
TEST(MyRichEditTest, FilterAnswers) {
    struct Case {
        const char* name;
        std::string attributes;
        std::uint32_t message;
        std::uintptr_t wParam;
        bool handled;         // the field took the message
        std::u16string text;  // what the field holds afterwards (it starts empty)
    };
    // 0x10031 has 0x31, the digit 1, in its low 16 bits, so a filter that cut wParam to one code
    // unit would let it in. The wheel case puts the delta in the high word and leaves the key
    // flags in the low word at 0, which means Ctrl is up.
    const std::vector<Case> cases = {
        {"a digit reaches the field", R"(number="true")", kWmChar, '1', true, u"1"},
        {"a unit beyond 16 bits is no digit", R"(number="true")", kWmChar, 0x10031, false, u""},
        {"a key-down reaches the field", R"(number="true")", kWmKeyDown, kit::kVkEnd, true, u""},
        {"a key-down while disabled", R"(enabled="false")", kWmKeyDown, kit::kVkEnd, false, u""},
        {"the wheel without Ctrl", "", kWmMouseWheel, kit::kWheelDelta << 16, false, u""},
        {"a click without mouse input", R"(mouse="false")", kWmLButtonDown, kit::kMkLButton, false,
         u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditWindow w(c.attributes);
        ASSERT_NE(w.edit, nullptr);
        // Starts as false, so a true afterwards can come only from the filter.
        bool handled = false;
        // Calls the filter directly, without the window's own dispatch. The return value is 0
        // whether or not the field took the message, so handled is what tells the two apart.
        EXPECT_EQ(w.edit->messageFilter(c.message, c.wParam, 0, handled), 0);
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(w.edit->text(), c.text);
    }
}

}  // namespace
}  // namespace tarvik
