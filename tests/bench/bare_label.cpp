// bench_bare_label PICTURE: a bare frameless 1000 x 750 Qt window that shows PICTURE the way Qt's
// own widgets do it, a label holding the picture scaled to its size. One of the two windows the
// start-up benchmark measures the tool against; bench_bare_window paints the picture itself.
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_bare_label PICTURE\n");
        return 2;
    }
    const QPixmap picture(QString::fromLocal8Bit(argv[1]));
    if (picture.isNull()) {
        std::fprintf(stderr, "bench_bare_label: %s is no picture\n", argv[1]);
        return 2;
    }
    QLabel window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setPixmap(picture);
    window.setScaledContents(true);
    window.resize(1000, 750);
    window.show();
    return application.exec();
}
