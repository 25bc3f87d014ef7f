// Renders the three windows of the embedded skin archive into PNG files, for review:
//   kit_screenshots <folder>
// Meant to run on a real X display (Xvfb); each window is shown, waited for and grabbed.
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWidget>
#include <cstdio>

#include "kit/progress.h"
#include "kit_test_support.h"

namespace {

using tarvik::kit::Control;
using tarvik::kit::Progress;
using tarvik::kit::ResourceKind;
using tarvik::kit::test::TestWindow;

std::unique_ptr<TestWindow> MakeWindow(const char* layout, ResourceKind kind) {
    auto window = std::make_unique<TestWindow>();
    window->layoutFile_ = QString::fromLatin1(layout);
    window->kind_ = kind;
    window->factory = [](QStringView element) -> std::unique_ptr<Control> {
        if (element.compare(u"MyProgress", Qt::CaseInsensitive) == 0) return std::make_unique<Progress>();
        return nullptr;
    };
    return window;
}

bool Shoot(TestWindow& window, const QString& file) {
    window.centre();
    window.show();
    if (!QTest::qWaitForWindowExposed(window.widget(), 20000)) return false;
    window.applyPendingLayout();
    return window.widget()->grab().save(file);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    folder.mkpath(QStringLiteral("."));

    auto main = MakeWindow("Main_dlg.xml", ResourceKind::ZipResource);
    main->create(0, QStringLiteral("Tarvik Manager"));
    bool ok = Shoot(*main, folder.filePath(QStringLiteral("main_window.png")));

    auto box = MakeWindow("message_box_dlg.xml", ResourceKind::Files);
    box->create(main->handle(), QStringLiteral("MessageBoxDlg"));
    box->findControl(u"TitleLabel")->setText(QStringLiteral("Warning"));
    box->findControl(u"ContentText")->setText(QStringLiteral("\nNeed to upgrade firmware to use this Tools!"));
    for (const char* row : {"MB_OK", "MB_OKCANCEL", "MB_YESNOCANCEL"}) {
        box->findControl(QString::fromLatin1(row))->setVisible(false);
    }
    ok = Shoot(*box, folder.filePath(QStringLiteral("message_box.png"))) && ok;
    box.reset();

    auto progress = MakeWindow("progress_dlg.xml", ResourceKind::Files);
    progress->create(main->handle(), QStringLiteral("ProgressDlg"));
    progress->findControl(u"btnTitle")->setText(QStringLiteral("Upgrade Firmware"));
    progress->findControl(u"ContentText")->setText(QStringLiteral("please wait.\n Do not unplug your Tarvik !!"));
    ok = Shoot(*progress, folder.filePath(QStringLiteral("progress_dialog.png"))) && ok;

    std::printf("screenshots in %s\n", qPrintable(folder.absolutePath()));
    return ok ? 0 : 1;
}
