// Renders the three windows of the embedded skin archive into PNG files, for review:
//   kit_screenshots <folder>
// Meant to run on a real X display (Xvfb); each window is shown, waited for and grabbed.
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWidget>
#include <cstdio>

#include "kit/progress.h"
#include "kit/strings.h"
#include "kit_test_support.h"

namespace {

using tarvik::kit::Control;
using tarvik::kit::EqualsIgnoringAsciiCase;
using tarvik::kit::FromUtf8;
using tarvik::kit::Progress;
using tarvik::kit::ResourceKind;
using tarvik::kit::test::TestWindow;

// Prepares a window without creating it. The caller then uses create() rather than build(), so the
// layout comes from the named file and not from text held by the test window.
std::unique_ptr<TestWindow> MakeWindow(const char* layout, ResourceKind kind) {
    auto window = std::make_unique<TestWindow>();
    window->layoutFile_ = FromUtf8(layout);
    window->kind_ = kind;
    window->factory = [](std::u16string_view element) -> std::unique_ptr<Control> {
        if (EqualsIgnoringAsciiCase(element, u"MyProgress")) return std::make_unique<Progress>();
        // Null tells the layout reader that the name is unknown here too, and the element is then
        // skipped.
        return nullptr;
    };
    return window;
}

// Returns false when the window is not exposed within 20 seconds or the file cannot be written.
bool Shoot(TestWindow& window, const QString& file) {
    window.centre();
    window.show();
    QWidget* widget = tarvik::kit::WidgetOf(window);
    if (!QTest::qWaitForWindowExposed(widget, 20000)) return false;
    // Texts and visibility set after creation may have left a layout pass waiting; it has to run
    // before the grab or the picture could show old positions.
    window.applyPendingLayout();
    return widget->grab().save(file);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Creates missing parent folders as well, since saving a picture does not create them.
    folder.mkpath(QStringLiteral("."));

    auto main = MakeWindow("Main_dlg.xml", ResourceKind::ZipResource);
    // This window owns the two dialogs below, so it has to stay alive until both are finished
    // with.
    main->create(0, u"Tarvik Manager");
    bool ok = Shoot(*main, folder.filePath(QStringLiteral("main_window.png")));

    auto box = MakeWindow("message_box_dlg.xml", ResourceKind::Files);
    box->create(main->handle(), u"MessageBoxDlg");
    box->findControl(u"TitleLabel")->setText(u"Warning");
    box->findControl(u"ContentText")->setText(u"\nNeed to upgrade firmware to use this Tools!");
    // Hidden rows take no space, so the message area grows into the room they leave when Shoot
    // applies the layout.
    for (const char16_t* row : {u"MB_OK", u"MB_OKCANCEL", u"MB_YESNOCANCEL"}) {
        box->findControl(row)->setVisible(false);
    }
    // Shoot stands before "&& ok" so that it still runs after an earlier failure; the other way
    // round, one failed picture would suppress the next.
    ok = Shoot(*box, folder.filePath(QStringLiteral("message_box.png"))) && ok;
    // Closes the message box before the progress window is made, so the two dialogs are not on
    // screen together.
    box.reset();

    auto progress = MakeWindow("progress_dlg.xml", ResourceKind::Files);
    progress->create(main->handle(), u"ProgressDlg");
    progress->findControl(u"btnTitle")->setText(u"Upgrade Firmware");
    progress->findControl(u"ContentText")->setText(u"please wait.\n Do not unplug your Tarvik !!");
    ok = Shoot(*progress, folder.filePath(QStringLiteral("progress_dialog.png"))) && ok;

    std::printf("screenshots in %s\n", qPrintable(folder.absolutePath()));
    // 0 means that the three pictures were saved, 1 that at least one was not; 2 is kept for wrong
    // usage.
    return ok ? 0 : 1;
}
