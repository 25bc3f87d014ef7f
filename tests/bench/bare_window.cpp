// bench_bare_window PICTURE: a bare frameless 1000 x 750 Qt window that paints PICTURE stretched
// over it, with nothing else: the leanest way Qt shows a picture. One of the two windows the
// start-up benchmark measures the tool against; bench_bare_label shows it through a label.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstdio>

namespace {

class PictureWindow final : public QWidget {
public:
    explicit PictureWindow(QImage picture)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), picture_(std::move(picture)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(1000, 750);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(rect(), picture_);
    }

private:
    QImage picture_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_bare_window PICTURE\n");
        return 2;
    }
    const QImage picture(QString::fromLocal8Bit(argv[1]));
    if (picture.isNull()) {
        std::fprintf(stderr, "bench_bare_window: %s is no picture\n", argv[1]);
        return 2;
    }
    PictureWindow window(picture);
    window.show();
    return application.exec();
}
