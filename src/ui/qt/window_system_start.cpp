#include "ui/qt/window_system_start.h"

#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tarvik {
namespace {

// A message and its context. The context's strings are literals of Qt's: they outlive the start.
struct HeldMessage {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};

const char* startingProgram = "";
// Qt's messages while the application is being created: passed on after a successful start,
// read for the reason of a failed one. Only the main thread creates the application.
std::vector<HeldMessage>* heldMessages = nullptr;

QString environment(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

// The one line for a window system that could not be started, from what Qt said on the way.
QString failureLine() {
    QString plugin;
    bool pluginMissing = false;
    bool connectFailed = false;
    static const QRegularExpression pluginName(QStringLiteral("Qt platform plugin \"([^\"]*)\""));
    for (const HeldMessage& message : *heldMessages) {
        if (const auto match = pluginName.match(message.text); match.hasMatch()) {
            plugin = match.captured(1);
            pluginMissing = pluginMissing || message.text.startsWith(QStringLiteral("Could not find"));
        }
        connectFailed = connectFailed ||
                        message.text.contains(QStringLiteral("could not connect to display")) ||
                        message.text.contains(QStringLiteral("Failed to create wl_display"));
    }
    const QString display = environment("DISPLAY");
    const QString waylandDisplay = environment("WAYLAND_DISPLAY");
    if (pluginMissing) {
        return QStringLiteral("cannot open a window: the Qt platform plugin \"%1\" is not installed")
            .arg(plugin);
    }
    if (display.isEmpty() && waylandDisplay.isEmpty()) {
        return QStringLiteral(
            "cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are unset); start it "
            "in a desktop session");
    }
    const QString shown = display.isEmpty() ? waylandDisplay : display;
    if (connectFailed) {
        return QStringLiteral("cannot open a window: the display \"%1\" does not answer").arg(shown);
    }
    return QStringLiteral("cannot open a window on the display \"%1\": the Qt platform plugin "
                          "\"%2\" could not be started")
        .arg(shown, plugin);
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        // Qt gives up on the window system here and would abort right after this handler.
        std::fprintf(stderr, "%s: %s\n", startingProgram, failureLine().toLocal8Bit().constData());
        std::fflush(stderr);
        std::_Exit(1);
    }
    heldMessages->push_back(
        {type, context.file, context.line, context.function, context.category, text});
}

}  // namespace

std::unique_ptr<QApplication> StartWindowSystemOrExit(int& argc, char** argv,
                                                      const char* programName) {
    startingProgram = programName;
    std::vector<HeldMessage> held;
    heldMessages = &held;
    const QtMessageHandler previous = qInstallMessageHandler(&holdMessage);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    heldMessages = nullptr;

    for (const HeldMessage& m : held) {
        const QMessageLogContext context(m.file, m.line, m.function, m.category);
        qt_message_output(m.type, context, m.text);
    }
    return application;
}

}  // namespace tarvik
