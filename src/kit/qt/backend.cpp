// The kit's Qt back end (Qt Widgets, on Linux): what it implements of backend_contract.h.
//
// [X] Text: measured with QFontMetrics of the painter's own fonts (painter.h)
// [X] Pictures: decoded on helper threads ahead of the first paint (PreparePicture starts the
//     decoding, FindPicture waits for it only when it has not finished; image_cache.h)
// [X] Painting: QPainter on the widget; the end ellipsis is the painter's own step (elidedText)
// [X] Clipboard: QClipboard's plain text
// [X] Windows: a frameless QWidget per layout window (window_host.h), owned windows transient
//     for their owner, the program's icon (resource "ICON" 1)
// [X] Caption drag and sizebox resize: the window system's own move and resize, and moves and
//     resizes from mouse events where it offers none (frame_drag.h; bare X servers, offscreen)
// [X] Input: Qt's events translated into the classic input messages (input_translation.h)
// [X] Posted window messages and window timers: on Qt's event loop (platform/qt; services.h)
// [X] Modal runs: a QEventLoop, which a quit of the application ends
// [X] Timers: QTimer, precise (timer.cpp)
// [X] Error box: QMessageBox, closed at once on the offscreen and minimal platforms and after
//     TARVIK_ERROR_BOX_TIMEOUT_MS when that is set (error_box.cpp)
// [ ] Task-list hints on Wayland: Qt 6.4 has no protocol for them
//
// This file: the answers to backend.h and window_backend.h, and the Qt-only accessors of
// window.h.
#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <memory>

#include "kit/backend.h"
#include "kit/control.h"
#include "kit/image_description.h"
#include "kit/qt/image_cache.h"
#include "kit/layout_window.h"
#include "kit/qt/accessibility.h"
#include "platform/qt/message_router.h"
#include "kit/qt/painter.h"
#include "kit/qt/services.h"
#include "kit/qt/types.h"
#include "kit/qt/window.h"
#include "kit/window_backend.h"
#include "kit/qt/window_host.h"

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

Picture FindPicture(std::u16string_view file, double scale) {
    ImageCache& cache = ImageCache::instance();
    if (UsesDoubledPictures(scale)) {
        const Picture doubled = PictureOf(cache.image(ScaledPictureName(file)), 2);
        if (!doubled.isNull()) return doubled;
    }
    return PictureOf(cache.image(file));
}

void PreparePicture(std::u16string_view file, double scale) {
    ImageCache::instance().prepare(UsesDoubledPictures(scale) ? ScaledPictureName(file)
                                                              : std::u16string(file));
}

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

// Paths on Linux have no drives.
std::u16string_view DriveRoot(std::u16string_view) { return {}; }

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
