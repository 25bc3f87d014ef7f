/*
 * Checks the filter text on its own, then runs the real dialog with no user present. RunAndPress
 * makes a new dialog for each run, and its callback queues the button press that lets Run return.
 * The runs share one request, in which only the offered name changes.
 */
#include "ui/win/save_file_dialog.h"

#include <gtest/gtest.h>

#include <string>

// The system's save dialog, driven through its own buttons once it is up.
namespace tarvik {
namespace {

TEST(SaveDialogFilterTest, EachTypeIsLabelAndPatternEndedByNulsAndTheListByOneMore) {
    using namespace std::string_literals;
    EXPECT_EQ(SaveDialogFilter({{"Text Files(*.txt)", "*.txt"}, {"All Files(*.*)", "*.*"}}),
              L"Text Files(*.txt)\0*.txt\0All Files(*.*)\0*.*\0\0"s);
    // An empty label is replaced by its pattern and an empty pattern by *.*, as an empty string
    // inside the list would read as its end.
    EXPECT_EQ(SaveDialogFilter({{"", "*.log"}, {"Anything", ""}}), L"*.log\0*.log\0Anything\0*.*\0\0"s);
    EXPECT_EQ(SaveDialogFilter({}), L""s);
}

// Runs the dialog and presses `button` as soon as it is up.
std::optional<std::string> RunAndPress(const SaveFileRequest& request, int button) {
    WinSaveFileDialog dialog(nullptr, [button](HWND window) {
        // Posted, not sent, so the callback returns before the press is handled.
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    });
    return dialog.Run(request);
}

bool EndsWith(const std::string& text, const std::string& end) {
    // The size test comes first because the unsigned subtraction would wrap for a shorter text.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(WinSaveFileDialogTest, OkGivesTheOfferedNameWithTheDefaultExtensionAndCancelGivesNothing) {
    SaveFileRequest request;
    request.title = "Save";
    request.types = {{"Text Files(*.txt)", "*.txt"}, {"All Files(*.*)", "*.*"}};
    request.defaultExtension = "txt";
    request.requireExistingFolder = true;
    request.placesBar = false;

    struct Case {
        const char* offered;
        const char* chosen;
    };
    const Case cases[] = {
        {"Test_Report_2026-12-16.txt", "\\Test_Report_2026-12-16.txt"},
        {"report", "\\report.txt"},
        {"Prüfbericht", "\\Prüfbericht.txt"},
    };
    for (const Case& c : cases) {
        request.initialName = c.offered;
        const auto chosen = RunAndPress(request, IDOK);
        ASSERT_TRUE(chosen.has_value()) << c.offered;
        // The leading backslash pins the whole file name: report.txt.txt or myreport.txt would
        // fail.
        EXPECT_TRUE(EndsWith(*chosen, c.chosen)) << *chosen;
        EXPECT_EQ(chosen->substr(1, 2), ":\\") << *chosen;
    }
    request.initialName = "report";
    EXPECT_FALSE(RunAndPress(request, IDCANCEL).has_value());
}

}  // namespace
}  // namespace tarvik
