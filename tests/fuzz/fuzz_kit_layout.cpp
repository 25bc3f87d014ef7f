// The layout builder on arbitrary input: any document, any attribute value. Whatever builds is
// made into a window, laid out at its own size and at a small one, hit-tested and painted.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstddef>
#include <cstdint>

#include "kit/layout_reader.h"
#include "kit/layout_window.h"
#include "kit/progress.h"
#include "kit/qt_painter.h"

namespace {

class FuzzWindow : public tarvik::kit::LayoutWindow {
public:
    QString layoutFile() const override { return QStringLiteral("fuzz.xml"); }
    std::unique_ptr<tarvik::kit::Control> createControl(QStringView element) override {
        if (element.compare(u"MyProgress", Qt::CaseInsensitive) == 0) {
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
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
        [&window](QStringView element) { return window.createControl(element); });
    if (!document) return 0;
    window.createFromDocument(std::move(*document), 0, QStringLiteral("fuzz"));

    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    for (const QSize size : {window.widget()->size(), QSize(37, 23)}) {
        window.widget()->resize(size);
        window.needLayout();
        window.applyPendingLayout();
        QPainter qpainter(&canvas);
        tarvik::kit::QtPainter painter(qpainter);
        window.paintWindow(painter, canvas.rect());
        for (const QPoint p : {QPoint(0, 0), QPoint(10, 30), QPoint(size.width() - 1, size.height() - 1)}) {
            window.hitTest(p);
            window.findControlAt(p);
        }
    }
    return 0;
}
