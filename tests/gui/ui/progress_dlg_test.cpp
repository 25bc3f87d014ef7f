// The progress dialog: how the worker's progress and failure notices end it, Escape, and the
// title and text each mode shows.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/progress.h"
#include "kit/qt/painter.h"
#include "kit/qt/window.h"
#include "kit/skin_resources.h"
#include "link/link_messages.h"
#include "platform/message_numbers.h"
#include "platform/window_messages.h"
#include "ui/dialogs/progress_dlg.h"
#include "ui_test_support.h"

namespace tarvik {
namespace {

using test::ControlText;
using test::PressKey;
using test::WhileModal;

const std::u16string kWarning = u"please wait.\n Do not unplug your Tarvik !!";

// The dialog finds its layout in the skin archive that the main window loads; here the test
// loads it, as the main window would.
class ProgressDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kit::SkinResources::instance().loadArchiveFromResource(116); }
};

struct Notice {
    std::uint32_t message;
    std::uintptr_t wParam;
};

Notice Progress(std::uintptr_t percent) { return {WM_UPGRADE_PROGRESS, percent}; }
const Notice kLinkError{WM_LINK_ERROR, 0};

// The bar's value once it has been painted (painting holds the value inside the range). The
// window may be gone by now; the bar lives as long as the dialog object.
int ValueShown(CProgressDlg& dialog) {
    auto* bar = dialog.findControl(u"myProgressUSB_Task")->interfaceAs<kit::Progress>(u"Progress");
    QImage image(kit::ToQSize(bar->pos().size()), QImage::Format_ARGB32);
    QPainter qpainter(&image);
    qpainter.translate(-kit::ToQPoint(bar->pos().topLeft()));
    kit::QtPainter painter(qpainter);
    bar->paint(painter, bar->pos());
    return bar->value();
}

// Runs the dialog modally; one that is still open long after its notices were queued is closed
// with a code no notice gives, so a dialog that misses its end fails the test instead of hanging.
constexpr int kStillOpen = 99;

int RunWithBackstop(CProgressDlg& dialog) {
    QTimer backstop;
    backstop.setSingleShot(true);
    QObject::connect(&backstop, &QTimer::timeout, [&] { dialog.close(kStillOpen); });
    backstop.start(20000);
    return dialog.runModal();
}

// The notices are all queued before the modal run starts, so the run takes them in this order.
TEST_F(ProgressDlgTest, ProgressAt100EndsWith6AndALinkErrorWith7WhicheverComesFirst) {
    struct Case {
        const char* what;
        std::vector<Notice> notices;
        int result;
        int barValue;  // as painted: held inside the bar's range 0..100
    };
    const Case cases[] = {
        {"10 to 90 and 99 keep it open; the link error that follows ends it",
         {Progress(10), Progress(20), Progress(30), Progress(40), Progress(50), Progress(60),
          Progress(70), Progress(80), Progress(90), Progress(99), kLinkError},
         kIdNo,
         99},
        {"100 ends it", {Progress(10), Progress(100)}, kIdYes, 100},
        {"a link error first decides, whatever follows", {kLinkError, Progress(100)}, kIdNo, 100},
        {"a link error after 100 changes nothing", {Progress(100), kLinkError}, kIdYes, 100},
        {"above 100 ends it too, with a full bar", {Progress(150)}, kIdYes, 100},
        {"a negative percentage is a large unsigned number: an empty bar, and the end",
         {Progress(static_cast<std::uintptr_t>(-1))},
         kIdYes,
         0},
        {"only the low 32 bits count",
         {Progress((std::uintptr_t{1} << 32) + 5), kLinkError},
         kIdNo,
         5},
    };
    for (const Case& c : cases) {
        CProgressDlg dialog;
        dialog.setMode(kProgressUpgradeFirmware);
        const WindowHandle window = dialog.create(0, u"ProgressDlg");
        ASSERT_NE(window, 0u);
        for (const Notice& notice : c.notices) {
            ASSERT_TRUE(PostWindowMessage(window, notice.message, notice.wParam, 0));
        }
        EXPECT_EQ(RunWithBackstop(dialog), c.result) << c.what;
        EXPECT_FALSE(dialog.exists()) << c.what;
        EXPECT_EQ(ValueShown(dialog), c.barValue) << c.what;
    }
}

// The job cannot be stopped: while it runs, neither the keys nor a close by the system end the
// dialog, and the job's own 100 % still does.
TEST_F(ProgressDlgTest, EscapeEnterAndASystemCloseDoNothing) {
    CProgressDlg dialog;
    dialog.setMode(kProgressUpgradeFirmware);
    dialog.create(0, u"ProgressDlg");
    bool existedAfterwards = false;
    EXPECT_EQ(WhileModal(
                  u"ProgressDlg", [&] { return dialog.runModal(); },
                  [&](kit::LayoutWindow& shown) {
                      PressKey(shown, Qt::Key_Return);
                      PressKey(shown, Qt::Key_Escape);
                      kit::WidgetOf(shown)->close();  // Alt+F4, the window manager's close
                      existedAfterwards = shown.exists();
                      // Had a key posted a close, that close would come first and win.
                      PostWindowMessage(shown.handle(), WM_UPGRADE_PROGRESS, 100, 0);
                  }),
              kIdYes);
    EXPECT_TRUE(existedAfterwards);
}

TEST_F(ProgressDlgTest, ModesOneToFourSetTitleAndWarningOthersLeaveThemEmpty) {
    struct Case {
        int mode;
        std::u16string title;
        std::u16string text;
    };
    const Case cases[] = {
        {1, u"Save Configuration", kWarning},
        {2, u"Restore Configuration", kWarning},
        {3, u"Upgrade Firmware", kWarning},
        {4, u"Restore Firmware and Configuration", kWarning},
        {0, u"", u""},
        {5, u"", u""},
        {-1, u"", u""},
    };
    for (const Case& c : cases) {
        CProgressDlg dialog;
        dialog.setMode(c.mode);
        dialog.create(0, u"ProgressDlg");
        EXPECT_EQ(kit::WidgetOf(dialog)->windowTitle(), u"ProgressDlg");
        EXPECT_EQ(ControlText(dialog, u"btnTitle"), c.title) << c.mode;
        EXPECT_EQ(ControlText(dialog, u"ContentText"), c.text) << c.mode;
    }
}

}  // namespace
}  // namespace tarvik
