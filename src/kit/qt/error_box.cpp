/*
 * Reports a layout that could not be loaded and ends the process with code 1: the message goes to
 * stderr, then to a modal box if a widgets application exists.
 */
#include "kit/error_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "kit/qt/types.h"
#include "platform/process.h"

namespace tarvik::kit {
namespace {

// -1: wait for the user.
int BoxTimeoutMs() {
    const QString platform = QGuiApplication::platformName();
    if (platform == u"offscreen" || platform == u"minimal") return 0;
    bool ok = false;
    const int fromEnvironment = qEnvironmentVariableIntValue("TARVIK_ERROR_BOX_TIMEOUT_MS", &ok);
    // An unset, non-numeric or negative value gives -1, so the box waits; 0 is a valid timeout.
    return ok && fromEnvironment >= 0 ? fromEnvironment : -1;
}

}  // namespace

void FailLayout(std::u16string_view layoutFile, std::u16string_view windowName) {
    const QString text = QStringLiteral("The window layout \"%1\" could not be loaded.")
                             .arg(ToQString(layoutFile));
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        QMessageBox box(QMessageBox::Critical,
                        windowName.empty() ? QStringLiteral("Error") : ToQString(windowName), text,
                        QMessageBox::Ok);
        const int timeout = BoxTimeoutMs();
        // The timer is set before exec() blocks and fires inside its loop, so even a timeout of 0
        // closes a box already running.
        if (timeout >= 0) QTimer::singleShot(timeout, &box, &QMessageBox::reject);
        box.exec();
    }
    ExitProcessNow(1);
}

}  // namespace tarvik::kit
