/*
 * Checks the painting helpers by drawing into small in-memory images and reading pixels back. The
 * image tests build a picture with known colours, wrap a QPainter in the kit's painter inside an
 * inner block, and compare the canvas once that block has ended the painting. Canvases start out
 * white, so a pixel that was not painted can be told from one that was. The last test needs no
 * canvas, since it checks a plain colour conversion.
 */
#include "kit/qt/painter.h"

#include <gtest/gtest.h>

namespace tarvik::kit {
namespace {

// A 30 x 30 picture: 10-pixel corners with a pattern that any scaling would disturb, edges and
// middle in plain colours.
QImage NinePiecePicture() {
    QImage image(30, 30, QImage::Format_ARGB32);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            const bool cornerX = x < 10 || x >= 20, cornerY = y < 10 || y >= 20;
            QRgb c;
            // Red and green rise by 8 per pixel and blue flips between 0 and 255 like a
            // chessboard, so a shift by one pixel or any smoothing changes the values compared.
            if (cornerX && cornerY) c = qRgb(x * 8, y * 8, ((x + y) % 2) * 255);  // corners
            else if (cornerY) c = qRgb(200, 0, 0);                               // top, bottom
            else if (cornerX) c = qRgb(0, 200, 0);                               // left, right
            else c = qRgb(0, 0, 200);                                            // middle
            image.setPixel(x, y, c);
        }
    }
    return image;
}

TEST(DrawingTest, NinePieceKeepsCornersUnscaledAndStretchesTheRest) {
    const QImage picture = NinePiecePicture();
    QImage canvas(140, 90, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    const QRect dest(5, 7, 120, 70);
    {
        QPainter qpainter(&canvas);
        QtPainter painter(qpainter);
        // The empty source rectangle stands for the whole picture. With 10-pixel edges, the 10 x
        // 10 middle has to grow to 100 x 50 inside the 120 x 70 box.
        DrawImage(painter, ToRect(dest), PictureOf(picture), Rect{}, Edges{10, 10, 10, 10});
    }
    // Corners: pixel for pixel, at each of the four corners of the box.
    const QPoint cornersIn[] = {{0, 0}, {20, 0}, {0, 20}, {20, 20}};
    // QRect's right() and bottom() are the last pixels inside, here 124 and 76. Taking 9 off gives
    // 115 and 67, where the 10-pixel corners begin.
    const QPoint cornersOut[] = {dest.topLeft(), {dest.right() - 9, dest.top()},
                                 {dest.left(), dest.bottom() - 9}, {dest.right() - 9, dest.bottom() - 9}};
    for (int k = 0; k < 4; ++k) {
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                ASSERT_EQ(canvas.pixel(cornersOut[k] + QPoint(x, y)), picture.pixel(cornersIn[k] + QPoint(x, y)))
                    << "corner " << k << " at " << x << "," << y;
            }
        }
    }
    // Edges and middle, stretched: sampled along their whole length.
    for (int x = dest.left() + 10; x <= dest.right() - 10; x += 7) {
        EXPECT_EQ(canvas.pixel(x, dest.top() + 4), qRgb(200, 0, 0));
        EXPECT_EQ(canvas.pixel(x, dest.bottom() - 4), qRgb(200, 0, 0));
        EXPECT_EQ(canvas.pixel(x, dest.center().y()), qRgb(0, 0, 200));
    }
    for (int y = dest.top() + 10; y <= dest.bottom() - 10; y += 7) {
        EXPECT_EQ(canvas.pixel(dest.left() + 4, y), qRgb(0, 200, 0));
        EXPECT_EQ(canvas.pixel(dest.right() - 4, y), qRgb(0, 200, 0));
    }
    // Nothing outside the box.
    EXPECT_EQ(canvas.pixel(dest.left() - 1, dest.top()), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(dest.right() + 1, dest.bottom()), qRgb(255, 255, 255));
}

TEST(DrawingTest, SourceRectanglePicksOneFrameOfAStrip) {
    // Four 45 x 29 frames in four colours, like the close button's strip.
    QImage strip(180, 29, QImage::Format_ARGB32);
    const QRgb colours[] = {qRgb(10, 10, 10), qRgb(220, 0, 0), qRgb(120, 0, 0), qRgb(0, 0, 0)};
    for (int frame = 0; frame < 4; ++frame) {
        for (int y = 0; y < 29; ++y) {
            for (int x = 0; x < 45; ++x) strip.setPixel(frame * 45 + x, y, colours[frame]);
        }
    }
    for (int frame = 0; frame < 3; ++frame) {
        QImage canvas(45, 29, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        {
            QPainter qpainter(&canvas);
            QtPainter painter(qpainter);
            // Frame 2, for example, reads columns 90 to 134. The target has the frame's own size,
            // so nothing is scaled.
            DrawImage(painter, ToRect(canvas.rect()), PictureOf(strip), Rect{frame * 45, 0, 45, 29}, Edges{});
        }
        // Opposite corners are compared because a source rectangle off by one pixel would show
        // there first, as the neighbouring frame's colour.
        EXPECT_EQ(canvas.pixel(0, 0), colours[frame]);
        EXPECT_EQ(canvas.pixel(44, 28), colours[frame]);
    }
}

TEST(DrawingTest, SolidFillBlendsByAlphaAndDrawsNothingForZero) {
    struct Case {
        std::uint32_t argb;
        QRgb expected;  // over white
    };
    const Case cases[] = {
        {0xFF007DFF, qRgb(0, 0x7D, 0xFF)},
        {0x00FF0000, qRgb(255, 255, 255)},
        {0x80FF0000, qRgb(255, 127, 127)},
    };
    for (const Case& c : cases) {
        QImage canvas(4, 4, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        {
            QPainter qpainter(&canvas);
            QtPainter painter(qpainter);
            FillSolid(painter, Rect{1, 1, 2, 2}, c.argb);
        }
        const QRgb got = canvas.pixel(1, 1);
        // A difference of 1 is allowed because blending may round either way.
        EXPECT_NEAR(qRed(got), qRed(c.expected), 1) << std::hex << c.argb;
        EXPECT_NEAR(qGreen(got), qGreen(c.expected), 1) << std::hex << c.argb;
        EXPECT_NEAR(qBlue(got), qBlue(c.expected), 1) << std::hex << c.argb;
        // The fill starts at (1, 1), so this pixel must stay white whatever the colour.
        EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 255, 255));
    }
}

TEST(DrawingTest, TextColourIgnoresAlpha) {
    // Alpha 0 still gives opaque text: the top byte is replaced by 0xFF and the colour bytes stay
    // as they are.
    EXPECT_EQ(TextColour(0x001C1C1C), 0xFF1C1C1Cu);
    EXPECT_EQ(TextColour(0x80FF0000), 0xFFFF0000u);
}

}  // namespace
}  // namespace tarvik::kit
