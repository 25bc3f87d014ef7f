// The Qt back end's answers to what the kit's core asks (backend.h, window_backend.h), and the
// Qt-only accessors of qt_window.h.
#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <memory>

#include "kit/backend.h"
#include "kit/control.h"
#include "kit/image_cache.h"
#include "kit/layout_window.h"
#include "kit/qt_accessibility.h"
#include "kit/qt_message_router.h"
#include "kit/qt_painter.h"
#include "kit/qt_services.h"
#include "kit/qt_types.h"
#include "kit/qt_window.h"
#include "kit/window_backend.h"
#include "kit/window_host.h"

namespace tarvik::kit {
namespace {

class QtNestedLoop final : public NestedLoop {
public:
    int run() override {
        exited_ = false;
        // The run may start inside the handling of a posted event; this lets it deliver the
        // posted events already waiting too.
        WakePostedEvents();
        return loop_.exec(QEventLoop::AllEvents);
    }

    void exit(int code) override {
        exited_ = true;
        loop_.exit(code);
    }

    // Qt ends every running loop when the application is told to quit, so a loop that returned
    // without its own exit() was ended by the quit.
    bool quitRequested() const override { return !exited_; }

private:
    QEventLoop loop_;
    bool exited_ = false;
};

}  // namespace

// ---- Text measurement.

int FontLineHeight(const FontDefinition& font) { return MetricsFor(font).height(); }

int TextAdvance(std::u16string_view text, const FontDefinition& font) {
    return MetricsFor(font).horizontalAdvance(ToQString(text));
}

Size MeasureText(std::u16string_view text, const FontDefinition& font, int width, unsigned flags) {
    // A box as high as any control may be, so that the height is the text's own.
    const QRect bounds = MetricsFor(font).boundingRect(QRect(0, 0, width, kMaxExtent),
                                                      QtTextFlags(flags), ToQString(text));
    return ToSize(bounds.size());
}

// ---- Skin pictures.

Picture FindPicture(std::u16string_view file) {
    return PictureOf(ImageCache::instance().image(file));
}

void PreparePicture(std::u16string_view file) { ImageCache::instance().prepare(file); }

// ---- Clipboard.

std::u16string ClipboardText() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard != nullptr ? ToU16String(clipboard->text()) : std::u16string();
}

void SetClipboardText(std::u16string_view text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(ToQString(text));
}

// ---- Windows, loops and the application.

WindowBackend* CreateWindowBackend(LayoutWindow& window, WindowBackend* owner,
                                   std::u16string_view className) {
    EnsureQtAccessibility();
    return new WindowHost(&window, static_cast<WindowHost*>(owner), className);
}

void EnsureWindowServices() { EnsureQtServices(); }

std::unique_ptr<NestedLoop> CreateNestedLoop() { return std::make_unique<QtNestedLoop>(); }

void QuitApplication(int code) { QCoreApplication::exit(code); }

std::u16string ProgramFolder() { return ToU16String(QCoreApplication::applicationDirPath()); }

// ---- Qt-only accessors.

QWidget* WidgetOf(const LayoutWindow& window) {
    // Every native window of this back end is a WindowHost.
    return static_cast<WindowHost*>(window.nativeWindow());
}

LayoutWindow* WindowOfWidget(const QWidget* widget) {
    const auto* host = dynamic_cast<const WindowHost*>(widget);
    return host != nullptr ? host->window() : nullptr;
}

}  // namespace tarvik::kit
