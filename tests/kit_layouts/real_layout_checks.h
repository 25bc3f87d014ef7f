#pragma once

// The geometry of the program's main window and message box as the layouts of the skin archive
// give it, checked the same on every back end (the Qt kit tests and the Win32 ones under Wine).
// Where the height of a line of text enters, the caller gives its back end's.
#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

#include "kit/container.h"
#include "kit/layout_window.h"
#include "kit/strings.h"

namespace tarvik::kit::layout_checks {

inline Control* Child(Control* container, int index) {
    return container->interfaceAs<Container>(u"Container")->itemAt(index);
}

// "Main_dlg.xml" at its size of 1000 x 750; `lineHeight` is the back end's line height of the
// layout's font 4.
inline void ExpectMainWindowGeometry(const LayoutWindow& window, int lineHeight) {
    Control* root = window.root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), u"layWndBackground");
    EXPECT_EQ(root->pos(), (Rect{0, 0, 1000, 750}));

    Control* titleBar = Child(root, 0);
    EXPECT_EQ(titleBar->pos(), (Rect{0, 0, 1000, 45}));
    EXPECT_EQ(window.findControl(u"btnTitle")->pos(), (Rect{10, 0, 150, 20}));
    EXPECT_FALSE(window.findControl(u"lblModify")->isVisible());
    EXPECT_EQ(Child(titleBar, 2)->pos(), (Rect{160, 0, 397, 45}));
    EXPECT_EQ(Child(titleBar, 4)->pos(), (Rect{557, 0, 398, 45}));
    EXPECT_EQ(window.findControl(u"closebtn")->pos(), (Rect{955, 0, 45, 29}));

    Control* content = Child(root, 1);
    EXPECT_EQ(content->pos(), (Rect{0, 45, 1000, 705}));
    const int line = lineHeight + 4;
    const int share = (705 - 2 * line) / 3;
    EXPECT_EQ(Child(content, 0)->pos(), (Rect{0, 45, 1000, line}));
    EXPECT_EQ(Child(content, 0)->text(), u"Tarvik Diagnose ToolsV1.2.0");
    EXPECT_EQ(Child(content, 1)->pos(), (Rect{0, 45 + line, 1000, share}));
    EXPECT_EQ(Child(content, 2)->pos(), (Rect{0, 45 + line + share, 1000, line}));
    EXPECT_EQ(Child(content, 2)->text(), u"No Tarvik Detected");
    Control* instructions = Child(content, 3);
    EXPECT_EQ(instructions->pos(), (Rect{0, 45 + 2 * line + share, 1000, share}));
    EXPECT_EQ(Child(content, 4)->pos(),
              (Rect{0, 45 + 2 * line + 2 * share, 1000, 705 - 2 * line - 2 * share}));
    // The two instruction lines: 280 pixels in, 20 down, 40 high each, and no wider than what
    // is left of the window (they ask for 1000).
    EXPECT_EQ(Child(instructions, 0)->pos(), (Rect{280, instructions->pos().y + 20, 720, 40}));
    EXPECT_EQ(Child(instructions, 1)->pos(), (Rect{280, instructions->pos().y + 60, 720, 40}));
}

// Shows the message box's button row `row` alone ("MB_OK", "MB_YESNO", ...) and lays it out.
inline void ShowOnlyRow(LayoutWindow& box, std::string_view row) {
    for (const char* name : {"MB_OK", "MB_OKCANCEL", "MB_YESNO", "MB_YESNOCANCEL"}) {
        box.findControl(FromUtf8(name))->setVisible(name == row);
    }
    box.applyPendingLayout();
}

// "message_box_dlg.xml": each button row shown alone sits above the bottom band, its buttons
// centred.
inline void ExpectMessageBoxRows(LayoutWindow& box) {
    struct Case {
        const char* row;
        std::vector<std::pair<int, int>> buttons;  // x ranges, left to right
    };
    const Case cases[] = {
        {"MB_OK", {{185, 265}}},
        {"MB_OKCANCEL", {{140, 220}, {230, 310}}},
        {"MB_YESNO", {{140, 220}, {230, 310}}},
        {"MB_YESNOCANCEL", {{95, 175}, {185, 265}, {275, 355}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ShowOnlyRow(box, c.row);
        EXPECT_EQ(box.root()->pos(), (Rect{0, 0, 450, 200}));
        EXPECT_EQ(box.findControl(u"TitleLabel")->pos(), (Rect{10, 0, 300, 20}));
        EXPECT_EQ(box.findControl(u"CloseBtn")->pos(), (Rect{405, 0, 45, 29}));
        EXPECT_EQ(Child(box.root(), 1)->pos(), (Rect{0, 45, 450, 91}));
        Control* row = box.findControl(FromUtf8(c.row));
        EXPECT_EQ(row->pos(), (Rect{0, 136, 450, 44}));
        std::vector<std::pair<int, int>> buttons;
        auto* container = row->interfaceAs<Container>(u"Container");
        for (int i = 0; i < container->count(); ++i) {
            Control* child = container->itemAt(i);
            if (child->interfaceAs<Control>(u"Button") == nullptr) continue;
            EXPECT_EQ(child->pos().y, 136);
            EXPECT_EQ(child->pos().height, 44);
            buttons.emplace_back(child->pos().x, child->pos().endX());
        }
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(Child(box.root(), 6)->pos(), (Rect{0, 180, 450, 20}));
    }
}

}  // namespace tarvik::kit::layout_checks
