// The tile list: selection with its bookkeeping, smooth wheel scrolling, attributes.
#include <gtest/gtest.h>

#include <QWidget>
#include <charconv>
#include <climits>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "controls_test_support.h"
#include "kit/input_messages.h"
#include "kit/list_item.h"
#include "kit/qt/painter.h"
#include "kit/qt/window.h"
#include "kit/strings.h"
#include "ui/controls/list_ctrl_ui.h"

namespace tarvik {
namespace {

using kit::ListElement;
using test::FactoryWindow;

// An item that will not be selected.
class RefusingItem : public kit::ListItem {
public:
    // For select(true) the left side is already false, so ListItem never hears of the call and the
    // item keeps its unselected state. Only select(false) goes through to the base class.
    bool select(bool selected) override { return !selected && ListItem::select(false); }
};

// ---- Selection and the container operations.

// Children: items 0 to 3, a plain control at 4 (no item), a refusing item at 5.
class ListSelectionTest : public ::testing::Test {
protected:
    // The table test below also calls this once per case. Assigning the new window destroys the
    // earlier one with its controls, so pointers taken before the call are dead after it.
    void SetUp() override {
        window = std::make_unique<FactoryWindow>(R"(<Window size="200,100">
          <ListCtrl name="list" columns="2">
            <ListItem name="i0"/><ListItem name="i1"/><ListItem name="i2"/><ListItem name="i3"/>
            <Control name="plain"/><RefusingItem name="refuses"/>
          </ListCtrl></Window>)");
        // Has to be in place before build(), which asks the factory for the elements while it
        // makes the controls. The name is compared exactly, and every other element goes on to the
        // main window's factory.
        window->factory = [](std::u16string_view e) -> std::unique_ptr<kit::Control> {
            if (e == u"RefusingItem") return std::make_unique<RefusingItem>();
            return test::MainWindowFactory(e);
        };
        ASSERT_NE(window->build(), 0u);
        list = window->findControl(u"list")->interfaceAs<CListCtrlUI>(u"ListCtrlUI");
        ASSERT_NE(list, nullptr);
    }

    // Positions of the items that say they are selected.
    std::set<int> selectedItems() const {
        // Asks each item for its own flag instead of trusting currentSelection(), so a test
        // notices when the list's index and the items' states disagree. The plain control at 4
        // yields no ListItem interface and is passed over.
        std::set<int> selected;
        for (int i = 0; i < list->count(); ++i) {
            auto* item = list->itemAt(i)->interfaceAs<ListElement>(u"ListItem");
            if (item != nullptr && item->isSelected()) selected.insert(i);
        }
        return selected;
    }

    // Every item knows the list as its owner and its own position.
    void expectNumbered() const {
        // Positions count every child, items or not: the refusing item must call itself 5,
        // although only four items come before it.
        for (int i = 0; i < list->count(); ++i) {
            auto* item = list->itemAt(i)->interfaceAs<ListElement>(u"ListItem");
            if (item == nullptr) continue;
            EXPECT_EQ(item->index(), i);
            // The cast makes both sides ListOwner pointers, as the owner is stored by that base
            // and not as the list control.
            EXPECT_EQ(item->owner(), static_cast<kit::ListOwner*>(list));
        }
    }

    std::unique_ptr<FactoryWindow> window;
    // Borrowed from `window`, which owns the control; SetUp() renews both together.
    CListCtrlUI* list = nullptr;
};

TEST_F(ListSelectionTest, BuiltItemsAreNumberedAndNothingIsSelected) {
    // Six, because the plain control counts as a child too.
    EXPECT_EQ(list->count(), 6);
    EXPECT_EQ(list->currentSelection(), -1);
    expectNumbered();
}

TEST_F(ListSelectionTest, SelectionEdgeCases) {
    // One itemselect notification: wParam is the new index, lParam the one selected before, with
    // -1 for none. Moving from 1 to 3 therefore gives {3, 1}.
    struct Note {
        std::uintptr_t wParam;
        std::intptr_t lParam;
        bool operator==(const Note&) const = default;
    };
    // `selection` is the list's own index and `selected` what the items say of themselves; both
    // are checked after the step. `notes` holds what the step alone sent, not what selecting
    // `start` sent.
    struct Case {
        const char* name;
        int start;  // selected before the step (-1: none)
        // Takes the list as a parameter because each case runs on a newly built one, which does
        // not exist yet when the table is made.
        std::function<bool(CListCtrlUI&)> step;
        bool result;
        int selection;
        std::set<int> selected;
        std::vector<Note> notes;
    };
    using Step = std::function<bool(CListCtrlUI&)>;
    auto selectAt = [](int i) -> Step {
        return [i](CListCtrlUI& l) { return l.selectItem(i, false); };
    };
    auto insertAt = [](int i) -> Step {
        return [i](CListCtrlUI& l) { return l.addAt(std::make_unique<kit::ListItem>(), i); };
    };
    auto removeAt = [](int i) -> Step { return [i](CListCtrlUI& l) { return l.removeAt(i); }; };
    // Removes by pointer where removeAt goes by position; both must keep the selection in the same
    // way.
    auto removeChild = [](int i) -> Step {
        return [i](CListCtrlUI& l) { return l.remove(l.itemAt(i)); };
    };
    // The selection follows the item, not the position: with 2 selected, an insertion at 0 or at 2
    // makes it 3, and a removal at 0 makes it 1. These shifts send no notification, nor does
    // removing the selected item. A selectItem() that fails returns false and still drops the old
    // selection, so "past the end" goes from 1 to -1, also silently. An insertion or removal that
    // fails leaves everything as it was.
    const std::vector<Case> cases = {
        {"the current index again", 2, selectAt(2), true, 2, {2}, {}},
        {"1 to 3", 1, selectAt(3), true, 3, {3}, {{3, 1}}},
        {"from none", -1, selectAt(0), true, 0, {0}, {{0, -1}}},
        {"past the end", 1, selectAt(6), false, -1, {}, {}},
        {"negative", 1, selectAt(-1), false, -1, {}, {}},
        {"a child that is no item", 1, selectAt(4), false, -1, {}, {}},
        {"an item that refuses", 1, selectAt(5), false, -1, {}, {}},
        {"insert at 0 before the selection", 2, insertAt(0), true, 3, {3}, {}},
        {"insert at the selection", 2, insertAt(2), true, 3, {3}, {}},
        {"insert after the selection", 2, insertAt(3), true, 2, {2}, {}},
        {"insert past the end", 2, insertAt(8), false, 2, {2}, {}},
        {"insert nothing", 2, [](CListCtrlUI& l) { return l.addAt(nullptr, 0); }, false, 2, {2},
         {}},
        {"append", 2, [](CListCtrlUI& l) { return l.add(std::make_unique<kit::ListItem>()); }, true,
         2, {2}, {}},
        {"remove the selected", 2, removeAt(2), true, -1, {}, {}},
        {"remove before the selection", 2, removeAt(0), true, 1, {1}, {}},
        {"remove after the selection", 2, removeAt(3), true, 2, {2}, {}},
        {"remove out of range", 2, removeAt(6), false, 2, {2}, {}},
        {"remove the selected control", 2, removeChild(2), true, -1, {}, {}},
        {"remove a control before it", 2, removeChild(1), true, 1, {1}, {}},
        {"remove a stranger", 2,
         [](CListCtrlUI& l) {
             // Lives on the stack and was never added, so the list must find that it is no child
             // and neither keep nor destroy it.
             kit::ListItem stranger;
             return l.remove(&stranger);
         },
         false, 2, {2}, {}},
        {"remove nothing", 2, [](CListCtrlUI& l) { return l.remove(nullptr); }, false, 2, {2}, {}},
        {"remove all", 2,
         [](CListCtrlUI& l) {
             // The step's result is made from the count, so the table's `true` means that the list
             // is empty afterwards.
             l.removeAll();
             return l.count() == 0;
         },
         true, -1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fatal assertion inside SetUp() only leaves SetUp(); without this wrapper the loop
        // would go on with a list that failed to build.
        ASSERT_NO_FATAL_FAILURE(SetUp());
        // -1 is not passed to selectItem(), which returns false for it; a newly built list has no
        // selection anyway.
        if (c.start >= 0) {
            ASSERT_TRUE(list->selectItem(c.start, false));
        }
        // Selecting `start` sends a notification of its own. Left in, it would put {1, -1} before
        // the expected {3, 1} of "1 to 3".
        window->seen.clear();

        EXPECT_EQ(c.step(*list), c.result);
        EXPECT_EQ(list->currentSelection(), c.selection);
        EXPECT_EQ(selectedItems(), c.selected);
        std::vector<Note> notes;
        // Every notification is looked at, not only selections, so a step that sends one of
        // another type fails here.
        for (const auto& n : window->seen) {
            EXPECT_EQ(n.type, u"itemselect");
            EXPECT_EQ(n.sender, list);
            notes.push_back({n.wParam, n.lParam});
        }
        EXPECT_EQ(notes, c.notes);
        // Insertions and removals shift the children behind them, and each of those must have
        // learned its new position.
        expectNumbered();
    }
}

TEST_F(ListSelectionTest, TakingFocusFocusesTheItem) {
    // The second argument asks for the focus to go along. The later call with false moves the
    // selection to 1 while item 3 keeps the focus.
    ASSERT_TRUE(list->selectItem(3, true));
    EXPECT_EQ(window->focusedControl(), list->itemAt(3));
    ASSERT_TRUE(list->selectItem(1, false));
    EXPECT_EQ(window->focusedControl(), list->itemAt(3));
}

TEST_F(ListSelectionTest, PressingAnItemSelectsItThroughTheList) {
    window->show();
    const QPoint centre = kit::ToQRect(list->itemAt(1)->pos()).center();
    // Only the press is sent and no release follows, so the selection has to happen on the button
    // going down. The point is in client coordinates, unlike that of a wheel message.
    window->dispatchInput(kWmLButtonDown, kit::kMkLButton, kit::PackPoint(centre.x(), centre.y()),
                          {});
    EXPECT_EQ(list->currentSelection(), 1);
    // Nothing is cleared beforehand, so this also says that building and showing the window sent
    // no notification. It is an ASSERT because the next lines read element 0.
    ASSERT_EQ(window->seen.size(), 1u);
    EXPECT_EQ(window->seen[0].wParam, 1u);
    EXPECT_EQ(window->seen[0].lParam, -1);
}

// ---- Smooth scrolling. Ticks are handed to the event hook directly, so each one is seen.

class ListScrollTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One column of ten 40-pixel items in a 100-pixel view: a scroll range of 300.
        std::string xml = R"(<Window size="200,100"><ListCtrl name="list">)";
        for (int i = 0; i < 10; ++i) xml += R"(<ListItem height="40"/>)";
        xml += "</ListCtrl></Window>";
        window = std::make_unique<FactoryWindow>(xml);
        ASSERT_NE(window->build(), 0u);
        list = window->findControl(u"list")->interfaceAs<CListCtrlUI>(u"ListCtrlUI");
        ASSERT_NE(list, nullptr);
        // Ten items of 40 less the view of 100. The start positions in the wheel table rely on it:
        // 300 is the bottom.
        ASSERT_EQ(list->scrollRange().height, 300);
    }

    // Goes straight to the control's handler, past the window's message handling and hit test.
    // `direction` is the plain code kUp or kDown, not a wheel distance.
    void wheel(std::uintptr_t direction) {
        kit::Event event;
        event.type = kit::EventType::ScrollWheel;
        event.wParam = direction;
        list->doEvent(event);
    }
    // Carries the scroll timer's id as a real tick would, so a test can advance a run step by step
    // without waiting for the clock.
    void tick() {
        kit::Event event;
        event.type = kit::EventType::Timer;
        event.wParam = CListCtrlUI::kScrollTimer;
        list->doEvent(event);
    }
    // All three must be zero: a run that has ended leaves neither speed nor steps behind for the
    // next notch to pick up.
    bool atRest() const {
        return list->scrollDelta() == 0 && list->stepCount() == 0 && list->stepsLeft() == 0;
    }

    std::unique_ptr<FactoryWindow> window;
    CListCtrlUI* list = nullptr;
};

// Up lowers scrollPos().y towards 0 and gives a positive scrollDelta(); down does the reverse.
constexpr std::uintptr_t kUp = 0;
constexpr std::uintptr_t kDown = 1;

TEST_F(ListScrollTest, WheelRuns) {
    struct Case {
        const char* name;
        int startY;
        // Wheel directions, and how many ticks follow each notch before the next.
        std::vector<std::pair<std::uintptr_t, int>> notches;
        // The speed is signed, positive for up; `steps` is the full length of the run, with none
        // of it used yet.
        int delta, steps;          // right after the last notch
        std::vector<int> moves;    // how far each following tick scrolls up (negative: down)
    };
    // The expected moves fit the speed times the square of the share of steps left, cut to a whole
    // number: 8 * 0.9 * 0.9 = 6.48 gives 6, then 8 * 0.8 * 0.8 = 5.12 gives 5, until 0.72 gives 0
    // and the run ends. A second notch after those two ticks adds its 8 to the 5, so 13, and
    // lengthens the run to 15. Thirteen notches would make 104, held at 100, with the steps held
    // at 50. At an edge the run ends on the first tick that cannot move.
    const std::vector<Case> cases = {
        {"one notch up at rest", 100, {{kUp, 0}}, 8, 10, {6, 5, 3, 2, 2, 1}},
        {"one notch down at rest", 100, {{kDown, 0}}, -8, 10, {-6, -5, -3, -2, -2, -1}},
        {"a second notch carries the speed left", 100, {{kUp, 2}, {kUp, 0}}, 13, 15,
         {11, 9, 8, 6, 5, 4, 3, 2, 2, 1}},
        {"a notch against the run", 100, {{kUp, 2}, {kDown, 0}}, -7, 10, {-5, -4, -3, -2, -1, -1}},
        {"thirteen notches up clamp", 200,
         {{kUp, 0}, {kUp, 0}, {kUp, 0}, {kUp, 0}, {kUp, 0}, {kUp, 0}, {kUp, 0}, {kUp, 0}, {kUp, 0},
          {kUp, 0}, {kUp, 0}, {kUp, 0}, {kUp, 0}},
         100, 50, {}},
        {"thirteen notches down clamp", 0,
         {{kDown, 0}, {kDown, 0}, {kDown, 0}, {kDown, 0}, {kDown, 0}, {kDown, 0}, {kDown, 0},
          {kDown, 0}, {kDown, 0}, {kDown, 0}, {kDown, 0}, {kDown, 0}, {kDown, 0}},
         -100, 50, {}},
        {"a notch at the top", 0, {{kUp, 0}}, 8, 10, {}},
        {"a notch at the bottom", 300, {{kDown, 0}}, -8, 10, {}},
        {"the top reached during a run", 3, {{kUp, 0}}, 8, 10, {3}},
        {"a direction that is neither", 100, {{7, 0}}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new list for each case, so that no speed or timer is carried over from the one before.
        ASSERT_NO_FATAL_FAILURE(SetUp());
        list->setScrollPos(kit::Point{0, c.startY});
        // Makes sure the start lies within the scroll range and was taken as given; the moves are
        // measured from it.
        ASSERT_EQ(list->scrollPos().y, c.startY);
        for (const auto& [direction, ticks] : c.notches) {
            wheel(direction);
            // In "a second notch carries the speed left" two ticks pass here, so the next notch
            // meets a run with 8 of its 10 steps left.
            for (int k = 0; k < ticks; ++k) tick();
        }
        EXPECT_EQ(list->scrollDelta(), c.delta);
        EXPECT_EQ(list->stepCount(), static_cast<std::uint32_t>(c.steps));
        // Equal to stepCount() because the last notch in every case has no ticks after it.
        EXPECT_EQ(list->stepsLeft(), static_cast<std::uint32_t>(c.steps));
        // An empty `moves` otherwise means that nothing may move, as for a notch at the top; the
        // 50 steps tell the clamp cases apart from those.
        if (c.moves.empty() && c.steps == 50) continue;  // the clamp cases: only the counts matter

        // Tick until the run ends: every tick but the last moves. Never more ticks than the run
        // is long and one.
        std::vector<int> moves;
        // One tick more than the run has steps, which also bounds the loop if a run never ends.
        // One notch gives six moves, and the seventh tick finds the list at rest and leaves before
        // recording anything. With 0 steps a single tick is still sent.
        for (int k = 0; k <= c.steps; ++k) {
            const int before = list->scrollPos().y;
            tick();
            if (atRest()) break;
            moves.push_back(before - list->scrollPos().y);
        }
        EXPECT_EQ(moves, c.moves);
        EXPECT_TRUE(atRest());
        // The run stopped its timer.
        EXPECT_FALSE(list->killTimer(CListCtrlUI::kScrollTimer));
    }
}

TEST_F(ListScrollTest, ANotchThroughTheWindowRunsOnTheControlTimer) {
    window->show();
    list->setScrollPos(kit::Point{0, 100});
    // Over an item: the item hands the wheel to its owner.
    const QPoint client(50, 50);
    // A wheel message carries screen coordinates, so the client point is converted first.
    const QPoint screen = kit::WidgetOf(*window)->mapToGlobal(client);
    // The distance sits in the high word of wParam; positive is a notch up, and the low word of
    // zero means no keys or buttons held.
    window->dispatchInput(kWmMouseWheel, static_cast<std::uintptr_t>(kit::kWheelDelta) << 16,
                          kit::PackPoint(screen.x(), screen.y()), {});
    EXPECT_EQ(list->scrollDelta(), 8);
    // Lets the real timer drive the run. The speed is read before this wait, while no tick has yet
    // used any of it.
    ASSERT_TRUE(kit::test::WaitUntil([&] { return atRest(); }));
    // 19 is the sum of one notch's moves from the table above: 6 + 5 + 3 + 2 + 2 + 1.
    EXPECT_EQ(list->scrollPos().y, 100 - 19);
}

// Records what reaches it from its children.
class RecordingParent : public kit::Container {
public:
    void doEvent(kit::Event& event) override {
        // Noted before the base class handles the event, so the record does not depend on what
        // Container does with it.
        seen.push_back(event.type);
        Container::doEvent(event);
    }
    std::vector<kit::EventType> seen;
};

TEST(ListCtrlEventTest, WithoutMouseInputMouseEventsGoToTheParent) {
    FactoryWindow window(R"(<Window size="200,100"><RecordingParent name="parent">
        <ListCtrl name="list" mouse="false"><ListItem height="400"/></ListCtrl>
      </RecordingParent></Window>)");
    window.factory = [](std::u16string_view e) -> std::unique_ptr<kit::Control> {
        if (e == u"RecordingParent") return std::make_unique<RecordingParent>();
        return test::MainWindowFactory(e);
    };
    ASSERT_NE(window.build(), 0u);
    // The cast holds because the factory above builds a RecordingParent for this element.
    auto* parent = static_cast<RecordingParent*>(window.findControl(u"parent"));
    auto* list = window.findControl(u"list")->interfaceAs<CListCtrlUI>(u"ListCtrlUI");
    ASSERT_NE(list, nullptr);

    for (kit::EventType type : {kit::EventType::ScrollWheel, kit::EventType::MouseMove,
                                kit::EventType::ButtonDown, kit::EventType::ContextMenu}) {
        kit::Event event;
        event.type = type;
        list->doEvent(event);
    }
    // A timer tick is no mouse event: the list must keep it even with mouse input off, so it is
    // absent from the expected list.
    kit::Event timer;
    timer.type = kit::EventType::Timer;
    timer.wParam = CListCtrlUI::kScrollTimer;
    list->doEvent(timer);

    const std::vector<kit::EventType> expected = {
        kit::EventType::ScrollWheel, kit::EventType::MouseMove, kit::EventType::ButtonDown,
        kit::EventType::ContextMenu};
    EXPECT_EQ(parent->seen, expected);
    EXPECT_EQ(list->scrollDelta(), 0);  // the wheel did not start a run
}

// ---- Identity and attributes.

TEST(ListCtrlAttributeTest, IdentityAndInitialRecord) {
    // Built without a window or attributes, so every value below is what the constructor sets.
    CListCtrlUI list;
    EXPECT_EQ(list.className(), u"ListCtrlUI");
    EXPECT_EQ(list.getInterface(u"ListCtrlUI"), &list);
    EXPECT_EQ(list.interfaceAs<kit::ListOwner>(u"IListOwner"), static_cast<kit::ListOwner*>(&list));
    // The casts matter: a base class may start at another address than the list itself, and each
    // interface must return the pointer of its own type.
    EXPECT_EQ(list.getInterface(u"TileLayout"), static_cast<kit::TileLayout*>(&list));
    // Interface names are matched with regard to case, unlike the element names given to the
    // control factory.
    EXPECT_EQ(list.getInterface(u"listctrlui"), nullptr);
    EXPECT_EQ(list.currentSelection(), -1);

    const kit::ListInfo& info = *list.listInfo();
    EXPECT_EQ(info.columnCount, 0);
    for (const kit::Rect& column : info.columns) EXPECT_TRUE(column.isNull());
    // Differs from 0, which is what an unreadable itemfont value gives. The parsing test uses this
    // to see that "ItemFont" changed nothing.
    EXPECT_EQ(info.font, -1);
    EXPECT_EQ(info.textStyle, kit::kDtVCenter);
    EXPECT_EQ(info.textPadding, kit::Edges{});
    EXPECT_EQ(info.textColor, 0xFF000000u);
    EXPECT_EQ(info.bkColor, 0u);
    EXPECT_TRUE(info.bkImage.empty());
    EXPECT_FALSE(info.alternateBk);
    EXPECT_EQ(info.selectedTextColor, 0xFF000000u);
    EXPECT_EQ(info.selectedBkColor, 0xFFC1E3FFu);
    EXPECT_TRUE(info.selectedImage.empty());
    EXPECT_EQ(info.hotTextColor, 0xFF000000u);
    EXPECT_EQ(info.hotBkColor, 0xFFE9F5FFu);
    EXPECT_TRUE(info.hotImage.empty());
    EXPECT_EQ(info.disabledTextColor, 0xFFCCCCCCu);
    EXPECT_EQ(info.disabledBkColor, 0xFFFFFFFFu);
    EXPECT_TRUE(info.disabledImage.empty());
    EXPECT_EQ(info.lineColor, 0u);
    EXPECT_FALSE(info.showHtml);
    EXPECT_FALSE(info.multiExpandable);
    EXPECT_EQ(list.scrollDelta(), 0);
    EXPECT_EQ(list.stepCount(), 0u);
    EXPECT_EQ(list.stepsLeft(), 0u);
}

// Lower-case hexadecimal digits without leading zeros.
std::string Hex(std::uint32_t v) {
    // Eight digits hold the largest 32-bit value, ffffffff. to_chars writes no terminator, so the
    // string is built from the start and the returned end; zero gives "0".
    char digits[8];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, v, 16).ptr);
}

TEST(ListCtrlAttributeTest, Parsing) {
    using Field = std::function<std::string(const kit::ListInfo&)>;
    // A pointer to member picks the field, so one reader serves every 32-bit value of the record.
    // Results are text, which lets numbers, colours and strings share one table.
    auto colour = [](std::uint32_t kit::ListInfo::*f) -> Field {
        return [f](const kit::ListInfo& i) { return Hex(i.*f); };
    };
    auto image = [](std::u16string kit::ListInfo::*f) -> Field {
        return [f](const kit::ListInfo& i) { return kit::ToUtf8(i.*f); };
    };
    // Read in hexadecimal like a colour. The initial style shows as 4; center adds 1, right adds 2
    // and the end ellipsis 8000, so ellipsis with right reads 8006.
    const Field style = colour(&kit::ListInfo::textStyle);
    const Field font = [](const kit::ListInfo& i) { return std::to_string(i.font); };
    const Field padding = [](const kit::ListInfo& i) {
        const kit::Edges& p = i.textPadding;
        return std::to_string(p.left) + ',' + std::to_string(p.top) + ',' +
               std::to_string(p.right) + ',' + std::to_string(p.bottom);
    };
    const Field text = colour(&kit::ListInfo::textColor);
    const Field altBk = [](const kit::ListInfo& i) { return std::to_string(i.alternateBk); };
    struct Case {
        std::vector<std::pair<const char16_t*, const char16_t*>> attributes;  // applied in order
        Field field;
        std::string expected;
    };
    // Numbers are read up to the first character that does not fit: "#FF11zz" gives ff11, and
    // "two" gives 0. Too large a value stops at the limit, INT_MAX for a font and ffffffff for a
    // colour. Of several alignment words right beats center and center beats left, wherever they
    // stand. Flags are on for exactly "true"; "TRUE" or " true" turns them off again.
    const std::vector<Case> cases = {
        {{{u"itemfont", u"7"}}, font, "7"},
        {{{u"itemfont", u"  +12px"}}, font, "12"},
        {{{u"itemfont", u"-2"}}, font, "-2"},
        {{{u"itemfont", u"two"}}, font, "0"},
        {{{u"itemfont", u"99999999999"}}, font, std::to_string(INT_MAX)},
        {{{u"ItemFont", u"7"}}, font, "-1"},  // names are case-sensitive
        {{{u"itemalign", u"center"}}, style, "5"},
        {{{u"itemalign", u"right"}}, style, "6"},
        {{{u"itemalign", u"center"}, {u"itemalign", u"left"}}, style, "4"},
        {{{u"itemalign", u"left center"}}, style, "5"},
        {{{u"itemalign", u"center,right"}}, style, "6"},
        {{{u"itemalign", u"right then left"}}, style, "6"},  // tested in order, not as written
        {{{u"itemalign", u"Center"}}, style, "4"},
        {{{u"itemalign", u"rightmost"}}, style, "6"},        // words are found inside others
        {{{u"itemendellipsis", u"true"}}, style, "8004"},
        {{{u"itemendellipsis", u"true"}, {u"itemalign", u"right"}}, style, "8006"},
        {{{u"itemendellipsis", u"true"}, {u"itemendellipsis", u"TRUE"}}, style, "4"},
        {{{u"itemendellipsis", u"true"}, {u"itemendellipsis", u" true"}}, style, "4"},
        {{{u"itemtextpadding", u"1,2,3,4"}}, padding, "1,2,3,4"},
        {{{u"itemtextpadding", u" 5 , -6,7"}}, padding, "5,0,-6,7"},  // "," after " " reads as 0
        {{{u"itemtextpadding", u"5"}}, padding, "5,0,0,0"},
        {{{u"itemtextpadding", u""}}, padding, "0,0,0,0"},
        {{{u"itemtextcolor", u"#FF112233"}}, text, "ff112233"},
        {{{u"itemtextcolor", u"FF112233"}}, text, "ff112233"},
        {{{u"itemtextcolor", u"#00ab"}}, text, "ab"},
        {{{u"itemtextcolor", u" #FF112233"}}, text, "0"},  // nothing is skipped before the "#"
        {{{u"itemtextcolor", u"##FF"}}, text, "0"},
        {{{u"itemtextcolor", u"#FF11zz"}}, text, "ff11"},
        {{{u"itemtextcolor", u"#1FF112233"}}, text, "ffffffff"},
        {{{u"itembkcolor", u"#FF000001"}}, colour(&kit::ListInfo::bkColor), "ff000001"},
        {{{u"itemselectedtextcolor", u"#FF000002"}},
         colour(&kit::ListInfo::selectedTextColor), "ff000002"},
        {{{u"itemselectedbkcolor", u"#FF000003"}},
         colour(&kit::ListInfo::selectedBkColor), "ff000003"},
        {{{u"itemhottextcolor", u"#FF000004"}}, colour(&kit::ListInfo::hotTextColor), "ff000004"},
        {{{u"itemhotbkcolor", u"#FF000005"}}, colour(&kit::ListInfo::hotBkColor), "ff000005"},
        {{{u"itemdisabledtextcolor", u"#FF000006"}},
         colour(&kit::ListInfo::disabledTextColor), "ff000006"},
        {{{u"itemdisabledbkcolor", u"#FF000007"}},
         colour(&kit::ListInfo::disabledBkColor), "ff000007"},
        {{{u"itemlinecolor", u"#FF000008"}}, colour(&kit::ListInfo::lineColor), "ff000008"},
        {{{u"itembkimage", u"file='a.png' corner='1,2,3,4'"}},
         image(&kit::ListInfo::bkImage), "file='a.png' corner='1,2,3,4'"},
        {{{u"itemselectedimage", u"b.png"}}, image(&kit::ListInfo::selectedImage), "b.png"},
        {{{u"itemhotimage", u" c.png"}}, image(&kit::ListInfo::hotImage), " c.png"},
        {{{u"itemdisabledimage", u"d.png"}}, image(&kit::ListInfo::disabledImage), "d.png"},
        {{{u"itemaltbk", u"true"}}, altBk, "1"},
        {{{u"itemaltbk", u"true"}, {u"itemaltbk", u"True"}}, altBk, "0"},
    };
    for (const Case& c : cases) {
        // A new list per case, so attributes build on each other only within one case, as when
        // "left" takes back an earlier "center".
        CListCtrlUI list;
        std::string trace;
        for (const auto& [name, value] : c.attributes) {
            list.setAttribute(name, value);
            trace += kit::ToUtf8(name) + "=\"" + kit::ToUtf8(value) + "\" ";
        }
        // Placed after the loop because the text is taken when this line runs; by then it names
        // all the attributes.
        SCOPED_TRACE(trace);
        EXPECT_EQ(c.field(*list.listInfo()), c.expected);
    }
}

TEST(ListCtrlAttributeTest, OtherNamesGoToTheTileLayout) {
    CListCtrlUI list;
    EXPECT_TRUE(list.setAttribute(u"columns", u"3"));
    EXPECT_EQ(list.columns(), 3);
    EXPECT_TRUE(list.setAttribute(u"childpadding", u"4"));
    EXPECT_EQ(list.childPadding(), 4);
    // A name in the wrong case is no item attribute, so it reaches the tile layout, which does not
    // know it either. False tells the caller that nobody took it.
    EXPECT_FALSE(list.setAttribute(u"ItemFont", u"3"));
    EXPECT_FALSE(list.setAttribute(u"nosuchattribute", u"1"));
}

}  // namespace
}  // namespace tarvik
