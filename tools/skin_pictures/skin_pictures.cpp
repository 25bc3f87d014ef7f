#include "skin_pictures.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <cmath>

namespace tarvik {
namespace {

const QColor kGradientCentre(0x64, 0x64, 0x64);
const QColor kGradientEdge(0x0a, 0x0a, 0x0a);

// Every picture is drawn in its 1x coordinates; at scale 2 the image has twice the pixels and
// the painter draws through a doubling, so shapes stay where the layouts expect them and edges
// stay sharp. The 1x pictures are drawn without any scaling at all.
void ScalePainter(QPainter& painter, int scale) {
    if (scale != 1) painter.scale(scale, scale);
}

QImage Transparent(int width, int height, int scale) {
    QImage image(width * scale, height * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Window backgrounds: opaque, mid grey in the centre fading to near black at the corners.
QImage RadialBackground(int width, int height, int scale) {
    QImage image(width * scale, height * scale, QImage::Format_RGB32);
    const QPointF centre(width / 2.0, height / 2.0);
    QRadialGradient gradient(centre, std::hypot(centre.x(), centre.y()));
    gradient.setColorAt(0.0, kGradientCentre);
    gradient.setColorAt(1.0, kGradientEdge);
    QPainter painter(&image);
    ScalePainter(painter, scale);
    painter.fillRect(QRect(0, 0, width, height), gradient);
    return image;
}

QImage ChildBackground(int scale) {
    QImage image = RadialBackground(449, 346, scale);
    QPainter painter(&image);
    if (scale == 1) {
        painter.setPen(QColor(0xb4, 0xb4, 0xb4));
        painter.drawLine(0, 0, image.width() - 1, 0);
        return image;
    }
    // The top line is one layout pixel high at every scale.
    painter.fillRect(QRect(0, 0, image.width(), scale), QColor(0xb4, 0xb4, 0xb4));
    return image;
}

// Four 45 x 29 frames side by side: normal, pointer over, pressed, and an unused empty frame.
QImage CloseButtonStrip(int scale) {
    constexpr int kFrameWidth = 45;
    constexpr int kFrameHeight = 29;
    QImage image = Transparent(4 * kFrameWidth, kFrameHeight, scale);
    QPainter painter(&image);
    ScalePainter(painter, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor grounds[3] = {Qt::transparent, QColor(0xe0, 0x1e, 0x1e), QColor(0x9c, 0x12, 0x12)};
    for (int frame = 0; frame < 3; ++frame) {
        const QRect box(frame * kFrameWidth, 0, kFrameWidth, kFrameHeight);
        painter.fillRect(box, grounds[frame]);
        const QPointF centre = QRectF(box).center();
        constexpr double kArm = 5.0;
        painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre + QPointF(-kArm, -kArm), centre + QPointF(kArm, kArm));
        painter.drawLine(centre + QPointF(-kArm, kArm), centre + QPointF(kArm, -kArm));
    }
    return image;
}

// The message box buttons: every state picture is 110 x 44 with the body inside a 7-pixel margin,
// so the outlines of the pointer-over and pressed states frame the body's edge.
const QRectF kButtonBody(7, 7, 96, 30);
constexpr double kButtonRadius = 5.0;

// A light grey body with a lighter top: the layout writes the captions in dark grey (#1C1C1C),
// which keeps at least 7:1 against the darkest part (#A6A6A6), above the 4.5:1 that small text
// needs to be read easily.
QImage ButtonBody(int scale) {
    QImage image = Transparent(110, 44, scale);
    QPainter painter(&image);
    ScalePainter(painter, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(kButtonBody.topLeft(), kButtonBody.bottomLeft());
    shade.setColorAt(0.0, QColor(0xde, 0xde, 0xde));
    shade.setColorAt(0.45, QColor(0xc2, 0xc2, 0xc2));
    shade.setColorAt(1.0, QColor(0xa6, 0xa6, 0xa6));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawRoundedRect(kButtonBody, kButtonRadius, kButtonRadius);
    return image;
}

QImage ButtonOutline(const QColor& colour, int scale) {
    QImage image = Transparent(110, 44, scale);
    QPainter painter(&image);
    ScalePainter(painter, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(kButtonBody.adjusted(1, 1, -1, -1), kButtonRadius - 1,
                            kButtonRadius - 1);
    return image;
}

QImage ProgressTrack(int scale) {
    QImage image = Transparent(302, 9, scale);
    QPainter painter(&image);
    ScalePainter(painter, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x6e, 0x6e, 0x6e), 1.0));
    painter.setBrush(QColor(0x12, 0x12, 0x12));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 301, 8), 4, 4);
    return image;
}

// The thin vertical scroll bar: arrows, thumb, the grip drawn on the thumb, and the track.
const QColor kScrollMark(0x9a, 0x9a, 0x9a);

QImage ScrollArrow(int height, bool up, int scale) {
    QImage image = Transparent(13, height, scale);
    QPainter painter(&image);
    ScalePainter(painter, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    const double middle = height / 2.0;
    const double tip = up ? middle - 2.5 : middle + 2.5;
    const double base = up ? middle + 2.5 : middle - 2.5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(kScrollMark);
    painter.drawPolygon(QPolygonF({QPointF(6.5, tip), QPointF(11, base), QPointF(2, base)}));
    return image;
}

QImage ScrollThumb(int scale) {
    QImage image = Transparent(13, 37, scale);
    QPainter painter(&image);
    ScalePainter(painter, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x6a, 0x6a, 0x6a));
    painter.drawRoundedRect(QRectF(2, 0, 9, 37), 4, 4);
    return image;
}

QImage ScrollGrip(int scale) {
    QImage image = Transparent(13, 9, scale);
    QPainter painter(&image);
    if (scale == 1) {
        painter.setPen(kScrollMark);
        for (int y = 2; y <= 6; y += 2) painter.drawLine(4, y, 8, y);
        return image;
    }
    // The same grip lines as blocks of whole pixels: a line drawn through a doubling would fall
    // between the pixel rows.
    for (int y = 2; y <= 6; y += 2) painter.fillRect(QRect(4 * scale, y * scale, 5 * scale, scale), kScrollMark);
    return image;
}

QImage ScrollTrack(int scale) {
    QImage image = Transparent(9, 223, scale);
    QPainter painter(&image);
    ScalePainter(painter, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.0));
    painter.setBrush(QColor(0x1a, 0x1a, 0x1a));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 8, 222), 4, 4);
    return image;
}

QString ScaledEntry(const QString& entry, int scale) {
    if (scale == 1) return entry;
    const qsizetype dot = entry.lastIndexOf(u'.');
    return entry.left(dot) + QStringLiteral("@%1x").arg(scale) + entry.mid(dot);
}

}  // namespace

std::vector<SkinPicture> DrawSkinPictures(int scale) {
    const auto at = [scale](const char* entry, QImage image) {
        return SkinPicture{ScaledEntry(QString::fromLatin1(entry), scale), std::move(image)};
    };
    return {
        at("main_wnd_init_background.png", RadialBackground(1001, 751, scale)),
        at("child_wnd_background.png", ChildBackground(scale)),
        at("button/BT_CLOSE.png", CloseButtonStrip(scale)),
        at("button.png", ButtonBody(scale)),
        at("button_hot.png", ButtonOutline(QColor(0x3c, 0xc8, 0x3c), scale)),
        at("button_push.png", ButtonOutline(QColor(0xb4, 0xd2, 0x28), scale)),
        at("Progress-bar.png", ProgressTrack(scale)),
        at("CustomList/vscroll_up.png", ScrollArrow(11, true, scale)),
        at("CustomList/vscroll_down.png", ScrollArrow(13, false, scale)),
        at("CustomList/vscrollThums.png", ScrollThumb(scale)),
        at("CustomList/vscrollRail.png", ScrollGrip(scale)),
        at("CustomList/vscrollBK.png", ScrollTrack(scale)),
    };
}

}  // namespace tarvik
