// The main window's two upgrade rows: the notice before the question for an outdated firmware,
// none for a recovery; the end of the program after every outcome but a failed write, and the
// link error after one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "firmware/standin_gate.h"
#include "kit/strings.h"
#include "kit_test_support.h"
#include "link/adapter_link.h"
#include "link/link_messages.h"
#include "ui/main_wnd.h"
#include "fake_link_worker.h"
#include "ui_test_support.h"

namespace tarvik {
namespace {

using test::ClickControl;
using test::ControlText;
using test::FakeLinkWorker;
using test::ModalStep;
using test::PressKey;

const std::string kNotice = "[Error|Need to upgrade firmware to use this Tools!]";
const std::string kQuestion =
    "[Upgrade Firmware|Upgrade firmware, from version 255.255.255 to 1.1.0. \\nAre you sure to "
    "continue this procedure?]";
const std::string kSuccess = "[Upgrade Firmware|\\nUpgrade successfully!]";

// A box as the user saw it, on one line: "[title|text]" with line feeds written as \n.
std::string Shown(kit::LayoutWindow& box) {
    std::string text = "[" + kit::ToUtf8(ControlText(box, u"TitleLabel")) + "|" +
                       kit::ToUtf8(ControlText(box, u"ContentText")) + "]";
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) {
        text.replace(at, 1, "\\n");
    }
    return text;
}

void Press(kit::LayoutWindow& box, const char* button) {
    if (std::strcmp(button, "Escape") == 0) {
        PressKey(box, Qt::Key_Escape);
    } else {
        ClickControl(box, kit::FromUtf8(button));
    }
}

// A message box step that writes what it shows to `seen`, then presses `button`.
ModalStep Answer(std::string& seen, const char* button) {
    return {u"MessageBoxDlg", [&seen, button](kit::LayoutWindow& box) {
                seen += Shown(box);
                Press(box, button);
            }};
}

void StoreErasedAdapterBlock() {
    std::uint8_t erased[kFirmwareConfigBlockSize];
    std::memset(erased, 0xFF, sizeof erased);
    StoreFirmwareConfigBlock(erased);
}

std::string EscapeRegex(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (std::strchr("\\.^$|()[]{}*+?", c) != nullptr) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

struct EndingCase {
    const char* what;
    std::uint32_t message;
    std::vector<const char*> buttons;  // one per box, in order
    std::string boxes;                 // what the boxes showed, in order
};

// Opens the main window, sends it `c.message` and answers the boxes; the program should end
// after the last one. The boxes go out on stderr, as the exit status alone cannot tell them
// apart; a box beyond the expected ones aborts.
void RunRowToItsEnd(const EndingCase& c) {
    SetStandInFirmwarePermitted(true);
    CMainWnd* window = test::MainWindow();
    StoreErasedAdapterBlock();
    FakeLinkWorker worker({{WM_UPGRADE_PROGRESS, 50}, {WM_UPGRADE_PROGRESS, 100}});
    std::string seen;
    std::vector<ModalStep> steps;
    for (const char* button : c.buttons) {
        steps.push_back({u"MessageBoxDlg", [&seen, button](kit::LayoutWindow& box) {
                             seen += Shown(box);
                             std::fprintf(stderr, "<%s>\n", seen.c_str());
                             Press(box, button);
                         }});
    }
    steps.push_back({u"MessageBoxDlg", [](kit::LayoutWindow& box) {
                         std::fprintf(stderr, "unexpected %s\n", Shown(box).c_str());
                         std::abort();
                     }});
    test::WhileModals(
        [&] {
            window->sendMessage(c.message, 0, 0);
            return 0;
        },
        steps);
    std::abort();  // reached only if the program did not end
}

// Each case ends its process: the main window is opened only inside the death test's child.
class UpgradeRowExitTest : public ::testing::TestWithParam<EndingCase> {};

TEST_P(UpgradeRowExitTest, EveryOutcomeButAFailedWriteEndsTheProgramWithZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunRowToItsEnd(GetParam()), ::testing::ExitedWithCode(0),
                "<" + EscapeRegex(GetParam().boxes) + ">");
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, UpgradeRowExitTest,
    ::testing::Values(
        EndingCase{"notice closed by its close button", WM_FIRMWARE_OUTDATED, {"CloseBtn"}, kNotice},
        EndingCase{"notice, then No", WM_FIRMWARE_OUTDATED, {"OkBtn", "NoBtn"}, kNotice + kQuestion},
        // Escape answers the notice with 1, as OK does.
        EndingCase{"notice, Yes, success", WM_FIRMWARE_OUTDATED, {"Escape", "YesBtn", "OkBtn"},
                   kNotice + kQuestion + kSuccess},
        EndingCase{"recovery: No", WM_FIRMWARE_RECOVER, {"NoBtn"}, kQuestion},
        EndingCase{"recovery: Yes, success", WM_FIRMWARE_RECOVER, {"YesBtn", "OkBtn"},
                   kQuestion + kSuccess}),
    [](const ::testing::TestParamInfo<EndingCase>& info) {
        return std::string(info.param.message == WM_FIRMWARE_OUTDATED ? "Outdated" : "Recover") +
               std::to_string(info.index);
    });

// A failed write leaves the program running and the link error follows.
TEST(UpgradeRowTest, AFailedWriteLeavesTheProgramRunningAndShowsTheLinkError) {
    SetStandInFirmwarePermitted(true);
    CMainWnd* window = test::MainWindow();
    const std::string errorLine = "WriteFlash:Write(94,258)";
    const std::string usbError =
        "[USB Error|Please ensure your Tarvik is firmly connected to PC.\\n\\n" + errorLine + "]";
    struct Case {
        std::uint32_t message;
        std::vector<const char*> buttons;
        std::string boxes;
    };
    const Case cases[] = {
        {WM_FIRMWARE_OUTDATED, {"OkBtn", "YesBtn", "OkBtn"}, kNotice + kQuestion + usbError},
        {WM_FIRMWARE_RECOVER, {"YesBtn", "OkBtn"}, kQuestion + usbError},
    };
    for (const Case& c : cases) {
        StoreErasedAdapterBlock();
        FakeLinkWorker worker({{WM_UPGRADE_PROGRESS, 10}, {WM_LINK_ERROR, 0}}, errorLine);
        std::string seen;
        std::vector<ModalStep> steps;
        for (const char* button : c.buttons) steps.push_back(Answer(seen, button));
        test::WhileModals(
            [&] {
                window->sendMessage(c.message, 0, 0);
                // The link error reaches the main window after its handler has returned.
                EXPECT_TRUE(kit::test::WaitUntil([&] { return seen.size() >= c.boxes.size(); }));
                return 0;
            },
            steps);
        EXPECT_EQ(seen, c.boxes) << c.message;
        EXPECT_TRUE(window->exists());
        EXPECT_TRUE(window->isEnabled());
    }
}

}  // namespace
}  // namespace tarvik
