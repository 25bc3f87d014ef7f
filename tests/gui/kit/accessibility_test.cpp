// The kit's accessibility model as Qt publishes it (QAccessibleInterface), read the way Qt's
// platform bridges read it, without a bus: the window's interface and its children, the press
// action, the value, the focus and the interfaces' life.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

#include "kit/accessibility.h"
#include "kit/progress.h"
#include "kit_test_support.h"

namespace tarvik::kit {
namespace {

using test::TestWindow;
using test::WaitUntil;

// The caption attribute makes the top 30 pixels the caption band, and the first row, with the
// title and the close button, lies in it. The layouts and the unnamed spacer do not show up among
// the accessible children. The close button has no text, yet is expected to be called "Close".
constexpr char kBox[] = R"(<Window size="400,220" caption="0,0,0,30">
  <VerticalLayout>
    <HorizontalLayout height="30">
      <Label name="Title" text="USB Error" width="200" />
      <Control />
      <Button name="closebtn" width="30" height="30" />
    </HorizontalLayout>
    <Text name="Content" text="Please ensure your Tarvik is firmly connected." />
    <HorizontalLayout height="44">
      <Button name="YesBtn" text="Yes" width="80" height="44" />
      <Button name="NoBtn" text="No" width="80" height="44" />
    </HorizontalLayout>
    <Progress name="Bar" height="10" min="0" max="100" value="0" />
  </VerticalLayout>
</Window>)";

class QtAccessibilityTest : public ::testing::Test {
protected:
    // The order matters: the widget exists only after build(), and the places are read once the
    // window is exposed and its pending layout is done. A fatal failure here keeps the test body
    // from running, so the tests use widget and root without checking them again.
    void SetUp() override {
        ASSERT_NE(window.build(0, u"BoxWnd"), 0u);
        window.setAccessibleRole(AccessibleRole::Alert);
        window.setAccessibleName(u"USB Error");
        window.show();
        widget = WidgetOf(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
        window.applyPendingLayout();
        root = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(root, nullptr);
    }
    TestWindow window{kBox};
    QWidget* widget = nullptr;
    // Owned by Qt's accessibility cache, so the fixture never deletes it.
    QAccessibleInterface* root = nullptr;
};

// Checks the tree from both directions, parent to child and back, and by screen position, since a
// bridge may reach a control by index or by point.
TEST_F(QtAccessibilityTest, TheWindowAndItsControlsAreATreeWithRolesNamesAndPlaces) {
    EXPECT_EQ(root->role(), QAccessible::AlertMessage);
    EXPECT_EQ(root->text(QAccessible::Name), "USB Error");
    struct Node {
        QAccessible::Role role;
        const char* name;
        const char16_t* control;
        bool focusable;  // Tab reaches it: not the close button in the caption band
    };
    // The children form one flat list in markup order, whatever layout holds them. The other tests
    // rely on these indexes: 3 is Yes, 4 is No and 5 is the bar.
    const Node expected[] = {
        {QAccessible::StaticText, "USB Error", u"Title", false},
        {QAccessible::PushButton, "Close", u"closebtn", false},
        {QAccessible::StaticText, "Please ensure your Tarvik is firmly connected.", u"Content", false},
        {QAccessible::PushButton, "Yes", u"YesBtn", true},
        {QAccessible::PushButton, "No", u"NoBtn", true},
        {QAccessible::ProgressBar, "", u"Bar", false},
    };
    // Must be fatal, because the loop uses the child index to read from expected.
    ASSERT_EQ(root->childCount(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < root->childCount(); ++i) {
        const Node& node = expected[i];
        QAccessibleInterface* child = root->child(i);
        ASSERT_NE(child, nullptr);
        EXPECT_TRUE(child->isValid());
        EXPECT_EQ(child->role(), node.role) << i;
        EXPECT_EQ(child->text(QAccessible::Name), node.name) << i;
        EXPECT_EQ(child->parent(), root) << i;
        EXPECT_EQ(root->indexOfChild(child), i);
        EXPECT_EQ(child, root->child(i)) << "one interface per control";
        // A control's box is relative to the window while accessibility works in screen
        // coordinates, so the corner is mapped and the size is kept.
        const Rect box = window.findControl(node.control)->pos();
        const QRect global(widget->mapToGlobal(QPoint(box.x, box.y)), QSize(box.width, box.height));
        EXPECT_EQ(child->rect(), global) << i;
        EXPECT_EQ(root->childAt(global.center().x(), global.center().y()), child) << i;
        const bool button = node.role == QAccessible::PushButton;
        // Only buttons offer an action and only the progress bar offers a value; the others must
        // answer null, so that a reader does not announce something that cannot be done.
        EXPECT_EQ(child->actionInterface() != nullptr, button) << i;
        EXPECT_EQ(child->valueInterface() != nullptr, node.role == QAccessible::ProgressBar) << i;
        EXPECT_EQ(child->state().focusable, node.focusable) << i;
    }
}

TEST_F(QtAccessibilityTest, PressingThroughTheActionIsAClickFromTheEventLoop) {
    QAccessibleInterface* no = root->child(4);
    ASSERT_NE(no, nullptr);
    ASSERT_NE(no->actionInterface(), nullptr);
    EXPECT_EQ(no->actionInterface()->actionNames(),
              QStringList{QAccessibleActionInterface::pressAction()});
    no->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The caller returns before the press runs: a press that opens a modal box must not hold a
    // screen reader's call.
    EXPECT_TRUE(window.notifications.empty());
    // Waiting runs the event loop, which is where the queued press is carried out.
    ASSERT_TRUE(WaitUntil([&] { return !window.notifications.empty(); }));
    const std::vector<std::pair<std::u16string, std::u16string>> clicks = {{u"click", u"NoBtn"}};
    // Compares the whole list, so a second click or a notification of another type would fail as
    // well.
    EXPECT_EQ(window.notifications, clicks);

    // A disabled button is pressed no more than it is clicked.
    window.notifications.clear();
    window.findControl(u"YesBtn")->setEnabled(false);
    EXPECT_TRUE(root->child(3)->state().disabled);
    root->child(3)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // That nothing happens cannot be waited for, so the event loop runs for 50 ms to give a
    // wrongly queued press time to show itself.
    QTest::qWait(50);
    EXPECT_TRUE(window.notifications.empty());
}

// The events themselves reach Qt's bridge only while one is active (no bridge runs offscreen);
// the AT-SPI end-to-end test follows them. Here: what a bridge reads after each change.
TEST_F(QtAccessibilityTest, FocusValueAndNamesReadAsTheKitHasThem) {
    // Keyboard focus needs an active window. Before the first Tab no control has the focus.
    widget->activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return widget->isActiveWindow(); }));
    EXPECT_EQ(root->focusChild(), nullptr);
    // The third Tab wraps from No back to Yes, which shows that the close button, the texts and
    // the bar are not stops.
    const std::pair<int, const char*> stops[] = {{3, "Yes"}, {4, "No"}, {3, "Yes"}};
    for (const auto& [index, name] : stops) {
        QTest::keyClick(widget, Qt::Key_Tab);
        ASSERT_EQ(root->focusChild(), root->child(index)) << name;
        EXPECT_EQ(root->focusChild()->text(QAccessible::Name), name);
        EXPECT_TRUE(root->child(index)->state().focused) << name;
        // 7 - index turns 3 into 4 and 4 into 3, so this is always the other button.
        EXPECT_FALSE(root->child(7 - index)->state().focused) << name;
        EXPECT_FALSE(root->state().focused) << "the focus is on the button, not the window";
    }

    auto* bar = window.findControl(u"Bar")->interfaceAs<Progress>(u"Progress");
    QAccessibleValueInterface* value = root->child(5)->valueInterface();
    ASSERT_NE(value, nullptr);
    // The value interface was fetched once, before the changes, so it has to read the bar live and
    // not keep a number from when it was made.
    for (const int percent : {10, 60, 100}) {
        bar->setValue(percent);
        EXPECT_EQ(value->currentValue(), percent);
    }
    EXPECT_EQ(value->minimumValue(), 0);
    EXPECT_EQ(value->maximumValue(), 100);

    // The label's accessible name follows its text, whereas the window's name is set separately;
    // both are changed and both are read back.
    window.findControl(u"Title")->setText(u"Upgrade Firmware");
    window.setAccessibleName(u"Upgrade Firmware");
    EXPECT_EQ(root->child(0)->text(QAccessible::Name), "Upgrade Firmware");
    EXPECT_EQ(root->text(QAccessible::Name), "Upgrade Firmware");
}

// Does not use the fixture, because the window object has to be destroyed in the middle of the
// test.
TEST(QtAccessibilityLifeTest, AControlsInterfaceOutlivesItsWindowAndGoesWithTheControl) {
    auto window = std::make_unique<TestWindow>(kBox);
    ASSERT_NE(window->build(), 0u);
    window->show();
    QWidget* widget = WidgetOf(*window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(widget);
    // The id is kept in place of the pointer: it can still be looked up after the control is gone,
    // when a pointer would dangle.
    const QAccessible::Id id = QAccessible::uniqueId(root->child(3));
    QAccessibleInterface* bar = root->child(5);
    ASSERT_NE(QAccessible::accessibleInterface(id), nullptr);
    window->findControl(u"Bar")->interfaceAs<Progress>(u"Progress")->setValue(100);

    // The window closes (a progress dialog at 100) while its object lives on: the controls still
    // answer what they hold, off the screen, and a press does nothing.
    window->close(1);
    // Tells the native window's end from the end of the C++ object: exists() turns false here,
    // while the controls live on until reset().
    ASSERT_TRUE(WaitUntil([&] { return !window->exists(); }));
    ASSERT_TRUE(bar->isValid());
    EXPECT_EQ(bar->valueInterface()->currentValue(), 100);
    EXPECT_TRUE(bar->state().invisible);
    EXPECT_TRUE(bar->rect().isEmpty());
    // Drops what the close and the value change may have sent, so that the check below sees only
    // the press.
    window->notifications.clear();
    QAccessible::accessibleInterface(id)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    QTest::qWait(50);
    EXPECT_TRUE(window->notifications.empty());

    // Destroys the controls with the window. From here on root and bar must not be touched; only
    // the id may be asked.
    window.reset();
    EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
}

}  // namespace
}  // namespace tarvik::kit
