/*
 * Covers two halves of picture handling: decoding file bytes into an image, and finding out which
 * pictures a window needs. The decoding test encodes small images as PNG in memory and compares
 * format, size and pixels after the round trip. The listing test builds a window from layout text
 * and asks its root control for picture descriptions, so the files named there are not needed.
 */
#include "kit/qt/image_cache.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <string>
#include <vector>

#include "kit_test_support.h"

namespace tarvik::kit {
namespace {

using test::TestWindow;

QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(ImageCacheTest, PicturesDecodeIntoTheFormatTheyPaintFastestIn) {
    QImage opaque(4, 3, QImage::Format_RGB888);
    opaque.fill(QColor(10, 120, 230));
    QImage translucent(4, 3, QImage::Format_ARGB32);
    translucent.fill(qRgba(200, 100, 50, 128));
    // A fully transparent pixel loses its colour when premultiplied: white with alpha 0 becomes
    // plain zero. Comparing unpremultiplied values would fail here though both paint alike.
    translucent.setPixel(0, 0, qRgba(255, 255, 255, 0));
    QImage palette(4, 3, QImage::Format_Indexed8);
    palette.setColorTable({qRgba(0, 0, 0, 0), qRgba(0, 255, 0, 255)});
    palette.fill(1);
    palette.setPixel(3, 2, 0);

    const struct {
        const char* what;
        QImage picture;
        QImage::Format format;
    } cases[] = {
        {"opaque colours", opaque, QImage::Format_RGB32},
        {"with alpha", translucent, QImage::Format_ARGB32_Premultiplied},
        {"a palette with a transparent entry", palette, QImage::Format_ARGB32_Premultiplied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage decoded = DecodePicture(Png(c.picture));
        ASSERT_EQ(decoded.format(), c.format);
        ASSERT_EQ(decoded.size(), c.picture.size());
        // The same pixels as the picture, compared premultiplied as they are painted.
        const QImage got = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Both sides go through the same conversion, so rounding is equal: (200, 100, 50) at alpha
        // 128 becomes about (100, 50, 25).
        const QImage expected = c.picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < got.height(); ++y) {
            for (int x = 0; x < got.width(); ++x) {
                EXPECT_EQ(got.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(DecodePicture("no picture at all").isNull());
    // Sixty bytes still hold the PNG signature (8) and the header chunk (25), so this input looks
    // like a picture and fails later than the text above does.
    EXPECT_TRUE(DecodePicture(Png(opaque).left(60)).isNull());
}

// What a window has decoded ahead of its first paint: the pictures that paint draws, no more.
TEST(ImageCacheTest, AWindowListsThePicturesOfItsFirstPaintOnly) {
    TestWindow window(R"(<Window size="200,100">
        <VerticalLayout bkimage="file='back.png' corner='4,4,4,4'">
          <Label bkimage="label.png"/>
          <Label bkimage="hidden_label.png" visible="false"/>
          <HorizontalLayout visible="false"><Control bkimage="in_hidden_row.png"/></HorizontalLayout>
          <Button bkimage="button_back.png" normalimage="file='strip.png' source='0,0,10,10'"
                  hotimage="hot.png" pushedimage="pushed.png"/>
          <Button hotimage="hot.png"/>
          <Button normalimage="normal.png" disabledimage="disabled.png" enabled="false"/>
          <Button normalimage="fallback.png" enabled="false"/>
        </VerticalLayout></Window>)");
    ASSERT_NE(window.build(), 0u);
    std::vector<std::u16string> pictures;
    window.root()->listPaintedPictures(pictures);
    // The order is parent before children, then document order, and a button's background comes
    // before its state picture. Entries keep the whole attribute text, including corner and
    // source. Hot and pushed pictures are left out, and a disabled button without a disabled
    // picture falls back to its normal one.
    const std::vector<std::u16string> expected{
        u"file='back.png' corner='4,4,4,4'", u"label.png", u"button_back.png",
        u"file='strip.png' source='0,0,10,10'", u"disabled.png", u"fallback.png"};
    EXPECT_EQ(pictures, expected);
}

}  // namespace
}  // namespace tarvik::kit
