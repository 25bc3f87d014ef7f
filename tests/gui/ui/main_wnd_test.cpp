// The main window's message table: link errors, refused diagnoses (which end the program) and
// the unplug screen switch with the shipped layout.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/container.h"
#include "kit/strings.h"
#include "link/adapter_link.h"
#include "link/link_messages.h"
#include "ui/main_wnd.h"
#include "ui_test_support.h"

namespace tarvik {
namespace {

using test::ControlText;
using test::PressKey;
using test::WhileModal;

class MainWndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { window = test::MainWindow(); }

    struct Box {
        std::u16string title, text;
        bool ownerDisabled = false;
    };

    // Sends `message` to the main window and reads the box it shows, then presses Escape.
    static Box BoxFor(std::uint32_t message, std::uintptr_t wParam = 0) {
        Box box;
        WhileModal(
            u"MessageBoxDlg",
            [&] {
                window->sendMessage(message, wParam, 0);
                return 0;
            },
            [&](kit::LayoutWindow& shown) {
                box.title = ControlText(shown, u"TitleLabel");
                box.text = ControlText(shown, u"ContentText");
                box.ownerDisabled = !window->isEnabled();
                PressKey(shown, Qt::Key_Escape);
            });
        return box;
    }

    static inline CMainWnd* window = nullptr;
};

TEST_F(MainWndTest, LinkErrorShowsTheFixedSentenceAndTheLastErrorLine) {
    for (const char* last : {"", "ReadFlash:Read(94,258)"}) {
        SetLinkErrorText(last);
        const Box box = BoxFor(WM_LINK_ERROR);
        EXPECT_EQ(box.title, u"USB Error");
        EXPECT_EQ(kit::ToUtf8(box.text),
                  std::string("Please ensure your Tarvik is firmly connected to PC.\n\n") + last);
        // The box is owned by the main window: disabled while it runs, enabled after.
        EXPECT_TRUE(box.ownerDisabled);
        EXPECT_TRUE(window->isEnabled());
        EXPECT_TRUE(window->exists());  // the program keeps running
    }
}

TEST_F(MainWndTest, EscapeAndProgressDoNotCloseTheMainWindow) {
    test::PressKey(*window, Qt::Key_Escape);
    window->sendMessage(WM_UPGRADE_PROGRESS, 50, 0);
    QApplication::processEvents();
    EXPECT_TRUE(window->exists());
}

TEST_F(MainWndTest, UnplugWithTheShippedLayoutTouchesOnlyTheTitleAndTheBackground) {
    // Every control's visibility and picture, in document order.
    const auto snapshot = [] {
        std::vector<std::pair<bool, std::u16string>> state;
        const std::function<void(kit::Control*)> walk = [&](kit::Control* control) {
            state.emplace_back(control->isVisible(), control->bkImage());
            if (auto* container = dynamic_cast<kit::Container*>(control)) {
                for (int i = 0; i < container->count(); ++i) walk(container->itemAt(i));
            }
        };
        walk(window->root());
        return state;
    };
    auto expected = snapshot();
    window->sendMessage(WM_ADAPTER_REMOVED, 0, 0);
    const auto after = snapshot();

    kit::Control* background = window->findControl(u"layWndBackground");
    kit::Control* title = window->findControl(u"btnTitle");
    ASSERT_NE(background, nullptr);
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->isVisible());
    EXPECT_EQ(background->bkImage(), u"main_wnd_init_background.png");
    // The root is the background; the title label is the third control in document order.
    expected[0].second = u"main_wnd_init_background.png";
    expected[3].first = false;
    EXPECT_EQ(after, expected);
    title->setVisible(true);
}

struct DiagnoseErrorCase {
    std::uintptr_t reason;
    const char* text;
};

// Each case ends its process: the window is opened only inside the death test's child.
class MainWndExitTest : public ::testing::TestWithParam<DiagnoseErrorCase> {};

TEST_P(MainWndExitTest, RefusedDiagnosisShowsItsReasonThenEndsWithZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const DiagnoseErrorCase c = GetParam();
    EXPECT_EXIT(
        {
            CMainWnd* window = test::MainWindow();
            WhileModal(
                u"MessageBoxDlg",
                [&] {
                    window->sendMessage(WM_DIAGNOSE_ERROR, c.reason, 0);
                    return 0;
                },
                [](kit::LayoutWindow& shown) {
                    // The exit status alone cannot tell the texts apart: report what is shown.
                    std::string text = kit::ToUtf8(ControlText(shown, u"ContentText"));
                    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) {
                        text.replace(at, 1, "\\n");
                    }
                    std::fprintf(stderr, "[%s|%s]\n",
                                 kit::ToUtf8(ControlText(shown, u"TitleLabel")).c_str(), text.c_str());
                    PressKey(shown, Qt::Key_Escape);
                });
            std::abort();  // reached only if the program did not end after the box
        },
        ::testing::ExitedWithCode(0), std::string("\\[Error\\|") + c.text + "\\]");
}

INSTANTIATE_TEST_SUITE_P(Reasons, MainWndExitTest,
                         ::testing::Values(DiagnoseErrorCase{0, "Working Mode Error.\\\\n\\\\n"},
                                           DiagnoseErrorCase{1, "Memory Error.\\\\n\\\\n"},
                                           DiagnoseErrorCase{2, "Enum Data Length Error.\\\\n\\\\n"},
                                           DiagnoseErrorCase{7, ""}));

}  // namespace
}  // namespace tarvik
