// The kit's accessibility model on real layouts, without any toolkit or bus: the tree a screen
// reader is given, the states and values it reads, the press action and the events it follows.
#include "kit/accessibility.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/button.h"
#include "kit/input_messages.h"
#include "kit/layout_reader.h"
#include "kit/layout_window.h"
#include "kit/progress.h"
#include "kit/strings.h"

namespace tarvik::kit {
namespace {

// A box like the program's: a caption row with a title and a close button, a text, rows of
// buttons of which one is shown, a progress bar and decoration without text.
constexpr char kLayout[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="400,200" caption="0,0,0,30">
  <Font name="Sans" size="13" />
  <VerticalLayout>
    <HorizontalLayout height="30">
      <Control width="10" />
      <Label name="Title" text="Box title" width="200" />
      <Label name="Decoration" bkimage="file='x.png'" width="20" />
      <Button name="closebtn" width="30" height="30" />
    </HorizontalLayout>
    <Text name="Content" text="What the box says." />
    <HorizontalLayout name="RowA" height="40">
      <Button name="OkBtn" text="Ok" width="80" height="40" />
      <Button name="CancelBtn" text="Cancel" width="80" height="40" />
    </HorizontalLayout>
    <HorizontalLayout name="RowB" height="40" visible="false">
      <Button name="YesBtn" text="Yes" width="80" height="40" />
    </HorizontalLayout>
    <Progress name="Bar" height="10" min="0" max="100" value="20" />
  </VerticalLayout>
</Window>)";

class BoxWindow : public LayoutWindow {
public:
    std::u16string layoutFile() const override { return u"box.xml"; }
    void notify(Notification& notification) override {
        clicks.push_back(notification.sender != nullptr ? notification.sender->name() : u"");
    }
    void build(WindowHandle owner = 0, const std::u16string& title = u"BoxWnd") {
        auto document = ReadLayout(kLayout, [](std::u16string_view) { return nullptr; });
        ASSERT_TRUE(document.has_value());
        createFromDocument(std::move(*document), owner, title);
    }
    void key(std::uintptr_t vk, unsigned modifiers = 0) {
        dispatchInput(kWmKeyDown, vk, 1, modifiers);
    }
    std::vector<std::u16string> clicks;
};

struct Seen {
    LayoutWindow* window;
    Control* control;
    AccessibleEvent event;
    bool operator==(const Seen&) const = default;
};

class Recorder : public AccessibilityListener {
public:
    Recorder() { AddAccessibilityListener(this); }
    ~Recorder() override { RemoveAccessibilityListener(this); }
    void accessibleEvent(LayoutWindow& window, Control* control, AccessibleEvent event) override {
        seen.push_back({&window, control, event});
    }
    std::vector<Seen> seen;
};

// A line per node, indented by depth: "role 'name'".
const char* RoleName(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Window: return "window";
        case AccessibleRole::Dialog: return "dialog";
        case AccessibleRole::Alert: return "alert";
        case AccessibleRole::Label: return "label";
        case AccessibleRole::Text: return "text";
        case AccessibleRole::PushButton: return "push button";
        case AccessibleRole::ProgressBar: return "progress bar";
        case AccessibleRole::List: return "list";
        case AccessibleRole::ListItem: return "list item";
        case AccessibleRole::EditableText: return "editable text";
    }
    return "?";
}

void Dump(const LayoutWindow& window, const Control* parent, int depth, std::string& out) {
    for (Control* node : AccessibleChildrenOf(window, parent)) {
        EXPECT_EQ(AccessibleParentOf(*node), parent) << ToUtf8(node->name());
        out += std::string(static_cast<std::size_t>(depth) * 2, ' ') +
               RoleName(AccessibleRoleOf(*node)) + " '" + ToUtf8(AccessibleNameOf(*node)) + "'\n";
        Dump(window, node, depth + 1, out);
    }
}

std::string Tree(const LayoutWindow& window) {
    std::string out = std::string(RoleName(AccessibleRoleOf(window))) + " '" +
                      ToUtf8(AccessibleNameOf(window)) + "'\n";
    Dump(window, nullptr, 1, out);
    return out;
}

TEST(AccessibleTree, LayoutsGiveWayToTheirControlsInDocumentOrder) {
    BoxWindow box;
    box.build();
    // The layouts, the spacer and the picture-only label are no nodes; the hidden row is left
    // out; the frame's close button is named by what it does.
    EXPECT_EQ(Tree(box),
              "window 'BoxWnd'\n"
              "  label 'Box title'\n"
              "  push button 'Close'\n"
              "  text 'What the box says.'\n"
              "  push button 'Ok'\n"
              "  push button 'Cancel'\n"
              "  progress bar ''\n");

    // Showing the other row and hiding the first changes the tree the same way.
    box.findControl(u"RowA")->setVisible(false);
    box.findControl(u"RowB")->setVisible(true);
    EXPECT_EQ(Tree(box),
              "window 'BoxWnd'\n"
              "  label 'Box title'\n"
              "  push button 'Close'\n"
              "  text 'What the box says.'\n"
              "  push button 'Yes'\n"
              "  progress bar ''\n");
}

TEST(AccessibleTree, WindowsAndControlsTakeTheNamesAndRolesTheirOwnersSet) {
    BoxWindow owner;
    owner.build(0, u"Owner");
    BoxWindow box;
    box.build(owner.handle(), u"BoxWnd");
    EXPECT_EQ(AccessibleRoleOf(owner), AccessibleRole::Window);
    EXPECT_EQ(AccessibleRoleOf(box), AccessibleRole::Dialog);

    box.setAccessibleRole(AccessibleRole::Alert);
    box.setAccessibleName(u"USB Error");
    box.setAccessibleDescription(u"Something failed.");
    EXPECT_EQ(AccessibleRoleOf(box), AccessibleRole::Alert);
    EXPECT_EQ(AccessibleNameOf(box), u"USB Error");
    EXPECT_EQ(AccessibleDescriptionOf(box), u"Something failed.");
    EXPECT_EQ(box.nativeTitle(), u"BoxWnd");

    // A set name wins over the text; an edit field's text would be its value, not its name.
    Control* ok = box.findControl(u"OkBtn");
    ok->setAccessibleName(u"Accept");
    EXPECT_EQ(AccessibleNameOf(*ok), u"Accept");
    ok->setAccessibleName(u"");
    EXPECT_EQ(AccessibleNameOf(*ok), u"Ok");
}

TEST(AccessibleTree, StatesFollowTheControls) {
    BoxWindow box;
    box.build();
    Control* ok = box.findControl(u"OkBtn");
    Control* yes = box.findControl(u"YesBtn");
    Control* title = box.findControl(u"Title");

    struct Case {
        Control* control;
        unsigned states;
    };
    ok->setEnabled(false);
    const Case cases[] = {
        {title, 0},
        {ok, kAccessibleDisabled},
        {box.findControl(u"CancelBtn"), kAccessibleFocusable},
        {yes, kAccessibleInvisible},              // inside the hidden row: not focusable either
        {box.findControl(u"closebtn"), 0},        // in the caption band: Tab does not reach it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AccessibleStatesOf(*c.control), c.states) << ToUtf8(c.control->name());
    }

    ok->setEnabled(true);
    box.key(kVkTab);
    EXPECT_EQ(AccessibleFocusOf(box), ok);
    EXPECT_EQ(AccessibleStatesOf(*ok), kAccessibleFocusable | kAccessibleFocused);

    // A window that takes no input (an owner under a modal box) takes none for its controls.
    box.setEnabled(false);
    EXPECT_EQ(AccessibleStatesOf(*box.findControl(u"CancelBtn")), kAccessibleDisabled);
    EXPECT_FALSE(DoAccessibleAction(*box.findControl(u"CancelBtn")));
    EXPECT_TRUE(box.clicks.empty());
}

TEST(AccessibleTree, ProgressGivesItsValueAndRangeAndTellsChanges) {
    BoxWindow box;
    box.build();
    auto* bar = box.findControl(u"Bar")->interfaceAs<Progress>(u"Progress");
    ASSERT_NE(bar, nullptr);
    const auto value = AccessibleValueOf(*bar);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->current, 20);
    EXPECT_EQ(value->minimum, 0);
    EXPECT_EQ(value->maximum, 100);
    EXPECT_FALSE(AccessibleValueOf(*box.findControl(u"OkBtn")).has_value());

    Recorder recorder;
    bar->setValue(55);
    bar->setValue(55);  // no change, no event
    bar->setValue(100);
    const std::vector<Seen> expected = {{&box, bar, AccessibleEvent::ValueChanged},
                                        {&box, bar, AccessibleEvent::ValueChanged}};
    EXPECT_EQ(recorder.seen, expected);
    EXPECT_EQ(AccessibleValueOf(*bar)->current, 100);
}

TEST(AccessibleAction, PressDoesWhatAClickDoesAndOnlyWhereAClickWould) {
    BoxWindow box;
    box.build();
    struct Case {
        const char16_t* control;
        bool disabled;
        const char16_t* action;
        bool pressed;
    };
    const Case cases[] = {
        {u"OkBtn", false, u"Press", true},
        {u"CancelBtn", true, u"Press", false},  // a disabled button refuses, as a click does
        {u"YesBtn", false, u"Press", false},    // inside the hidden row
        {u"Title", false, u"", false},          // a label has no action
    };
    for (const Case& c : cases) {
        box.clicks.clear();
        Control* control = box.findControl(c.control);
        control->setEnabled(!c.disabled);
        EXPECT_EQ(AccessibleActionOf(*control), c.action) << ToUtf8(c.control);
        EXPECT_EQ(DoAccessibleAction(*control), c.pressed) << ToUtf8(c.control);
        const std::vector<std::u16string> expected =
            c.pressed ? std::vector<std::u16string>{c.control} : std::vector<std::u16string>{};
        EXPECT_EQ(box.clicks, expected) << ToUtf8(c.control);
    }
}

TEST(AccessibleEvents, TabTellsEachStopInOrderAndHidingTheFocusTellsTheWindow) {
    BoxWindow box;
    box.build();
    Control* ok = box.findControl(u"OkBtn");
    Control* cancel = box.findControl(u"CancelBtn");
    Recorder recorder;
    box.key(kVkTab);
    box.key(kVkTab);
    box.key(kVkTab);  // wraps: the close button in the caption band is no stop
    box.key(kVkTab, kModShift);
    std::vector<Seen> expected = {{&box, ok, AccessibleEvent::FocusMoved},
                                  {&box, cancel, AccessibleEvent::FocusMoved},
                                  {&box, ok, AccessibleEvent::FocusMoved},
                                  {&box, cancel, AccessibleEvent::FocusMoved}};
    EXPECT_EQ(recorder.seen, expected);
    EXPECT_EQ(AccessibleFocusOf(box), cancel);

    // The focused button's row goes: the focus is the window's again, and that is told.
    recorder.seen.clear();
    box.findControl(u"RowA")->setVisible(false);
    expected = {{&box, nullptr, AccessibleEvent::FocusMoved},
                {&box, box.findControl(u"RowA"), AccessibleEvent::StructureChanged}};
    EXPECT_EQ(recorder.seen, expected);
    EXPECT_EQ(AccessibleFocusOf(box), nullptr);
}

TEST(AccessibleEvents, NamesTextsAndLivesAreTold) {
    auto box = std::make_unique<BoxWindow>();
    box->build();
    Control* title = box->findControl(u"Title");
    Control* decoration = box->findControl(u"Decoration");
    Control* ok = box->findControl(u"OkBtn");
    Recorder recorder;
    title->setText(u"USB Error");            // a node's name changes
    title->setText(u"USB Error");            // the same text: nothing
    decoration->setText(u"Now with text");   // a label that gains text joins the tree
    ok->setAccessibleName(u"Accept");        // a set name
    title->setAccessibleName(u"Heading");
    title->setText(u"Another");              // hidden behind the set name: nothing
    box->setAccessibleName(u"Box");          // the window's own
    box->setAccessibleDescription(u"Text");
    ok->setEnabled(false);
    BoxWindow* window = box.get();
    std::vector<Seen> expected = {
        {window, title, AccessibleEvent::NameChanged},
        {window, decoration, AccessibleEvent::StructureChanged},
        {window, ok, AccessibleEvent::NameChanged},
        {window, title, AccessibleEvent::NameChanged},
        {window, nullptr, AccessibleEvent::NameChanged},
        {window, nullptr, AccessibleEvent::DescriptionChanged},
        {window, ok, AccessibleEvent::StateChanged},
    };
    EXPECT_EQ(recorder.seen, expected);
    EXPECT_EQ(AccessibleNameOf(*decoration), u"Now with text");

    // Every control of the window says it is going, so that a back end can let its objects go.
    recorder.seen.clear();
    box.reset();
    int gone = 0;
    bool okGone = false;
    for (const Seen& seen : recorder.seen) {
        if (seen.event != AccessibleEvent::ControlGone) continue;
        ++gone;
        okGone = okGone || seen.control == ok;
    }
    EXPECT_TRUE(okGone);
    EXPECT_EQ(gone, 13);  // every control of the layout, layouts and spacers included
}

}  // namespace
}  // namespace tarvik::kit
