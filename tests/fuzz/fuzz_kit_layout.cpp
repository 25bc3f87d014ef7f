// The layout builder on arbitrary input: any document, any attribute value. Whatever builds is
// made into a window, laid out at its own size and at a small one, hit-tested and painted.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <string_view>
#include <cstddef>
#include <cstdint>

#include "kit/layout_reader.h"
#include "kit/layout_window.h"
#include "kit/progress.h"
#include "kit/qt/painter.h"
#include "kit/qt/window.h"
#include "kit/strings.h"

namespace {

class FuzzWindow : public tarvik::kit::LayoutWindow {
public:
    std::u16string layoutFile() const override { return u"fuzz.xml"; }
    std::unique_ptr<tarvik::kit::Control> createControl(std::u16string_view element) override {
        if (tarvik::kit::EqualsIgnoringAsciiCase(element, u"MyProgress")) {
            return std::make_unique<tarvik::kit::Progress>();
        }
        return nullptr;
    }
};

int argc = 1;
char name[] = "fuzz_kit_layout";
char* argv[] = {name, nullptr};

// Created on the first input and destroyed when the fuzzer exits, so that the font machinery
// below Qt is released before the leak check runs.
void EnsureApplication() {
    static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    (void)offscreen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    EnsureApplication();
    FuzzWindow window;
    auto document = tarvik::kit::ReadLayout(
        std::string_view(reinterpret_cast<const char*>(data), size),
        [&window](std::u16string_view element) { return window.createControl(element); });
    if (!document) return 0;
    window.createFromDocument(std::move(*document), 0, u"fuzz");

    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    QWidget* widget = tarvik::kit::WidgetOf(window);
    if (widget == nullptr) return 0;
    for (const QSize size : {widget->size(), QSize(37, 23)}) {
        widget->resize(size);
        window.needLayout();
        window.applyPendingLayout();
        QPainter qpainter(&canvas);
        tarvik::kit::QtPainter painter(qpainter);
        window.paintWindow(painter, tarvik::kit::Rect{0, 0, canvas.width(), canvas.height()});
        for (const QPoint p : {QPoint(0, 0), QPoint(10, 30), QPoint(size.width() - 1, size.height() - 1)}) {
            window.hitTest(tarvik::kit::Point{p.x(), p.y()});
            window.findControlAt(tarvik::kit::Point{p.x(), p.y()});
        }
    }
    return 0;
}
