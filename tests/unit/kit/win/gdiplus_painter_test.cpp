#include "kit/win/gdiplus_painter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

// The kit's painter on GDI+: the same picture arithmetic as on Qt (nine pieces, source
// rectangles), alpha, text placement, clipping, and the skin's PNG pictures decoded from memory.
namespace tarvik::kit {
// Readable rectangles in failure messages.
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}
}  // namespace tarvik::kit

namespace tarvik::kit::win {
namespace {

constexpr Gdiplus::ARGB kWhite = 0xFFFFFFFF;

class GdiplusPainterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new GdiplusSession; }
    static void TearDownTestSuite() {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(session_->ok()); }

    static GdiplusSession* session_;
};

GdiplusSession* GdiplusPainterTest::session_ = nullptr;

// A white canvas and a painter on it.
struct Canvas {
    Canvas(int width, int height) : bitmap(width, height, PixelFormat32bppARGB), graphics(&bitmap) {
        graphics.Clear(Gdiplus::Color(kWhite));
    }
    Gdiplus::ARGB at(int x, int y) {
        graphics.Flush(Gdiplus::FlushIntentionSync);
        Gdiplus::Color c;
        bitmap.GetPixel(x, y, &c);
        return c.GetValue();
    }
    Gdiplus::Bitmap bitmap;
    Gdiplus::Graphics graphics;
};

int Red(Gdiplus::ARGB c) { return (c >> 16) & 0xFF; }
int Green(Gdiplus::ARGB c) { return (c >> 8) & 0xFF; }
int Blue(Gdiplus::ARGB c) { return c & 0xFF; }

Gdiplus::ARGB Rgb(int r, int g, int b) {
    return 0xFF000000u | (static_cast<unsigned>(r) << 16) | (static_cast<unsigned>(g) << 8) |
           static_cast<unsigned>(b);
}

// A 30 x 30 picture: 10-pixel corners with a pattern that any scaling would disturb, edges and
// middle in plain colours.
std::unique_ptr<Gdiplus::Bitmap> NinePiecePicture() {
    auto image = std::make_unique<Gdiplus::Bitmap>(30, 30, PixelFormat32bppARGB);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            const bool cornerX = x < 10 || x >= 20, cornerY = y < 10 || y >= 20;
            Gdiplus::ARGB c;
            if (cornerX && cornerY) c = Rgb(x * 8, y * 8, ((x + y) % 2) * 255);
            else if (cornerY) c = Rgb(200, 0, 0);
            else if (cornerX) c = Rgb(0, 200, 0);
            else c = Rgb(0, 0, 200);
            image->SetPixel(x, y, Gdiplus::Color(c));
        }
    }
    return image;
}

Gdiplus::ARGB PixelOf(Gdiplus::Bitmap& bitmap, int x, int y) {
    Gdiplus::Color c;
    bitmap.GetPixel(x, y, &c);
    return c.GetValue();
}

TEST_F(GdiplusPainterTest, NinePieceKeepsCornersUnscaledAndStretchesTheRest) {
    auto picture = NinePiecePicture();
    Canvas canvas(140, 90);
    const Rect dest{5, 7, 120, 70};
    GdiplusPainter painter(canvas.graphics);
    DrawImage(painter, dest, PictureOf(*picture), Rect{}, Edges{10, 10, 10, 10});

    const int inX[] = {0, 20, 0, 20}, inY[] = {0, 0, 20, 20};
    const int outX[] = {dest.x, dest.endX() - 10, dest.x, dest.endX() - 10};
    const int outY[] = {dest.y, dest.y, dest.endY() - 10, dest.endY() - 10};
    for (int k = 0; k < 4; ++k) {
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                ASSERT_EQ(canvas.at(outX[k] + x, outY[k] + y), PixelOf(*picture, inX[k] + x, inY[k] + y))
                    << "corner " << k << " at " << x << "," << y;
            }
        }
    }
    for (int x = dest.x + 10; x < dest.endX() - 10; x += 7) {
        EXPECT_EQ(canvas.at(x, dest.y + 4), Rgb(200, 0, 0)) << x;
        EXPECT_EQ(canvas.at(x, dest.endY() - 5), Rgb(200, 0, 0)) << x;
        EXPECT_EQ(canvas.at(x, dest.y + dest.height / 2), Rgb(0, 0, 200)) << x;
    }
    for (int y = dest.y + 10; y < dest.endY() - 10; y += 7) {
        EXPECT_EQ(canvas.at(dest.x + 4, y), Rgb(0, 200, 0)) << y;
        EXPECT_EQ(canvas.at(dest.endX() - 5, y), Rgb(0, 200, 0)) << y;
    }
    EXPECT_EQ(canvas.at(dest.x - 1, dest.y), kWhite);
    EXPECT_EQ(canvas.at(dest.endX(), dest.endY() - 1), kWhite);
    EXPECT_EQ(canvas.at(dest.x, dest.endY()), kWhite);
}

// Layout rectangles map to device pixels edge by edge, so neighbours share their edges.
TEST(DeviceRectTest, EachEdgeIsRoundedOnItsOwn) {
    struct Case {
        Rect layout;
        double scale;
        Rect device;
    };
    const Case cases[] = {
        {{0, 0, 1000, 750}, 1.0, {0, 0, 1000, 750}},
        {{0, 0, 1000, 750}, 1.5, {0, 0, 1500, 1125}},
        {{0, 0, 10, 10}, 1.5, {0, 0, 15, 15}},
        {{10, 10, 981, 731}, 1.5, {15, 15, 1472, 1097}},  // 10..991 -> 15..1487 (1486.5 up)
        {{1, 1, 1, 1}, 1.25, {1, 1, 2, 2}},                // 1.25 -> 1, 2.5 -> 3 (away from zero)
        {{-4, 3, 8, 2}, 2.0, {-8, 6, 16, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeviceRect(c.layout, c.scale), c.device)
            << c.layout.x << "," << c.layout.y << " " << c.layout.width << "x" << c.layout.height
            << " at " << c.scale;
    }
}

// At 150 % the nine pieces meet on shared device edges: no pixel of the box is left unpainted (no
// seam of the canvas showing through), none outside it is painted, and each piece keeps its own
// colour up to its edge.
TEST_F(GdiplusPainterTest, NinePiecesAtAFractionalScaleLeaveNoSeam) {
    auto picture = NinePiecePicture();
    Canvas canvas(200, 160);
    const Rect dest{3, 5, 101, 77};  // device 5,8 .. 156,123 (4.5 -> 5, 7.5 -> 8)
    GdiplusPainter painter(canvas.graphics, 1.5);
    EXPECT_EQ(painter.scale(), 1.5);
    DrawImage(painter, dest, PictureOf(*picture), Rect{}, Edges{10, 10, 10, 10});
    const Rect device = DeviceRect(dest, 1.5);
    ASSERT_EQ(device, (Rect{5, 8, 151, 115}));
    for (int y = 0; y < 160; ++y) {
        for (int x = 0; x < 200; ++x) {
            const bool inside = device.contains(Point{x, y});
            ASSERT_EQ(canvas.at(x, y) == kWhite, !inside) << x << "," << y;
        }
    }
    // The pieces' edges: corners are 15 device pixels (10 x 1.5); the edge pieces start right
    // after them in their own colours.
    const Rect top = DeviceRect(Rect{dest.x + 10, dest.y, dest.width - 20, 10}, 1.5);
    for (int x = top.x; x < top.endX(); ++x) {
        ASSERT_EQ(canvas.at(x, top.y), Rgb(200, 0, 0)) << x;
        ASSERT_EQ(canvas.at(x, top.endY() - 1), Rgb(200, 0, 0)) << x;
        ASSERT_EQ(canvas.at(x, top.endY()), Rgb(0, 0, 200)) << x;  // the middle, right below
    }
    const Rect left = DeviceRect(Rect{dest.x, dest.y + 10, 10, dest.height - 20}, 1.5);
    for (int y = left.y; y < left.endY(); ++y) {
        ASSERT_EQ(canvas.at(left.x, y), Rgb(0, 200, 0)) << y;
        ASSERT_EQ(canvas.at(left.endX() - 1, y), Rgb(0, 200, 0)) << y;
        ASSERT_EQ(canvas.at(left.endX(), y), Rgb(0, 0, 200)) << y;
    }
}

// A doubled picture (ratio 2) at 200 %: source rectangles and corners keep their layout values,
// and every piece is the picture's own pixels, copied 1:1 (the corners are 20 device pixels, twice
// the layout's 10).
TEST_F(GdiplusPainterTest, ADoubledPictureAtTwiceTheScaleIsCopiedPixelForPixel) {
    auto picture = NinePiecePicture();  // 30 x 30 bitmap: a doubled picture of 15 x 15 layout pixels
    Canvas canvas(80, 80);
    GdiplusPainter painter(canvas.graphics, 2.0);
    const Picture doubled = PictureOf(*picture, 2);
    EXPECT_EQ(doubled.width, 15);
    EXPECT_EQ(doubled.height, 15);
    // The whole picture, unstretched: 15 x 15 layout pixels, 30 x 30 on the device.
    DrawImage(painter, Rect{2, 2, 15, 15}, doubled, Rect{}, Edges{5, 5, 5, 5});
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            ASSERT_EQ(canvas.at(4 + x, 4 + y), PixelOf(*picture, x, y)) << x << "," << y;
        }
    }
    // A source rectangle in layout pixels picks the doubled picture's pixels twice as far in.
    Canvas part(20, 20);
    GdiplusPainter partPainter(part.graphics, 2.0);
    DrawImage(partPainter, Rect{0, 0, 5, 5}, doubled, Rect{10, 10, 5, 5}, Edges{});
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            ASSERT_EQ(part.at(x, y), PixelOf(*picture, 20 + x, 20 + y)) << x << "," << y;
        }
    }
}

TEST_F(GdiplusPainterTest, SourceRectanglePicksOneFrameOfAStrip) {
    // Four 45 x 29 frames in four colours, like the close button's strip.
    Gdiplus::Bitmap strip(180, 29, PixelFormat32bppARGB);
    const Gdiplus::ARGB colours[] = {Rgb(10, 10, 10), Rgb(220, 0, 0), Rgb(120, 0, 0), Rgb(0, 0, 0)};
    for (int frame = 0; frame < 4; ++frame) {
        for (int y = 0; y < 29; ++y) {
            for (int x = 0; x < 45; ++x) strip.SetPixel(frame * 45 + x, y, Gdiplus::Color(colours[frame]));
        }
    }
    for (int frame = 0; frame < 3; ++frame) {
        // Drawn larger than the frame: no column of the neighbouring frame bleeds in.
        Canvas canvas(90, 58);
        GdiplusPainter painter(canvas.graphics);
        DrawImage(painter, Rect{0, 0, 90, 58}, PictureOf(strip), Rect{frame * 45, 0, 45, 29}, Edges{});
        for (const int x : {0, 45, 89}) {
            EXPECT_EQ(canvas.at(x, 0), colours[frame]) << frame << " " << x;
            EXPECT_EQ(canvas.at(x, 57), colours[frame]) << frame << " " << x;
        }
    }
}

TEST_F(GdiplusPainterTest, SolidFillAndPicturesBlendByAlpha) {
    struct Case {
        std::uint32_t argb;
        Gdiplus::ARGB expected;  // over white
    };
    const Case cases[] = {
        {0xFF007DFF, Rgb(0, 0x7D, 0xFF)},
        {0x00FF0000, kWhite},
        {0x80FF0000, Rgb(255, 127, 127)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.argb);
        Gdiplus::Bitmap picture(2, 2, PixelFormat32bppARGB);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) picture.SetPixel(x, y, Gdiplus::Color(c.argb));
        }
        for (const bool fill : {true, false}) {
            Canvas canvas(4, 4);
            GdiplusPainter painter(canvas.graphics);
            if (fill) FillSolid(painter, Rect{1, 1, 2, 2}, c.argb);
            else DrawImage(painter, Rect{1, 1, 2, 2}, PictureOf(picture), Rect{}, Edges{});
            const Gdiplus::ARGB got = canvas.at(1, 1);
            EXPECT_NEAR(Red(got), Red(c.expected), 1) << fill;
            EXPECT_NEAR(Green(got), Green(c.expected), 1) << fill;
            EXPECT_NEAR(Blue(got), Blue(c.expected), 1) << fill;
            EXPECT_EQ(canvas.at(0, 0), kWhite) << fill;
            EXPECT_EQ(canvas.at(3, 3), kWhite) << fill;
        }
    }
}

TEST_F(GdiplusPainterTest, ClipsNestAndRestore) {
    Canvas canvas(20, 20);
    GdiplusPainter painter(canvas.graphics);
    painter.save();
    painter.setClip(Rect{0, 0, 10, 20});
    painter.intersectClip(Rect{5, 0, 10, 10});
    painter.fillRect(Rect{0, 0, 20, 20}, 0xFF000000);
    painter.restore();
    EXPECT_EQ(canvas.at(5, 0), Rgb(0, 0, 0));
    EXPECT_EQ(canvas.at(9, 9), Rgb(0, 0, 0));
    EXPECT_EQ(canvas.at(4, 0), kWhite);
    EXPECT_EQ(canvas.at(10, 0), kWhite);
    EXPECT_EQ(canvas.at(5, 10), kWhite);
    // After the restore nothing is clipped any more.
    painter.fillRect(Rect{15, 15, 5, 5}, 0xFF000000);
    EXPECT_EQ(canvas.at(19, 19), Rgb(0, 0, 0));
}

// The leftmost and rightmost columns with ink (any pixel not white) inside `area`; -1 when none.
std::pair<int, int> InkColumns(Canvas& canvas, const Rect& area) {
    int first = -1, last = -1;
    for (int x = area.x; x < area.endX(); ++x) {
        for (int y = area.y; y < area.endY(); ++y) {
            if (canvas.at(x, y) != kWhite) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

TEST_F(GdiplusPainterTest, TextIsPlacedByItsFlagsInItsColourAndStaysInItsBox) {
    const FontDefinition font{u"微软雅黑", 14};
    const Rect box{10, 5, 180, 30};
    struct Case {
        unsigned flags;
        int minLeft, maxRight;  // where the ink must lie
    };
    // "Save" is about 30 pixels wide at 14 pixels.
    const Case cases[] = {
        {kTextLeft | kTextVCenter | kTextSingleLine, box.x, box.x + 70},
        {kTextHCenter | kTextVCenter | kTextSingleLine, box.x + 50, box.endX() - 50},
        {kTextRight | kTextVCenter | kTextSingleLine, box.endX() - 70, box.endX()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Canvas canvas(200, 40);
        GdiplusPainter painter(canvas.graphics);
        // A layout's text colour with alpha 00 is drawn opaque.
        painter.drawText(box, u"Save", font, 0x00FF0000, c.flags);
        const auto [left, right] = InkColumns(canvas, Rect{0, 0, 200, 40});
        ASSERT_GE(left, c.minLeft);
        EXPECT_LE(right, c.maxRight);
        EXPECT_GT(right - left, 10);
        bool red = false;
        for (int y = 0; y < 40 && !red; ++y) {
            for (int x = left; x <= right && !red; ++x) {
                const Gdiplus::ARGB p = canvas.at(x, y);
                red = Red(p) > 200 && Green(p) < 60 && Blue(p) < 60;
            }
        }
        EXPECT_TRUE(red);
    }
    // A box too small for the text: nothing is drawn outside it.
    Canvas canvas(200, 40);
    GdiplusPainter painter(canvas.graphics);
    painter.drawText(Rect{10, 10, 20, 8}, u"Save Successfully!", font, 0xFF000000,
                     kTextLeft | kTextTop | kTextWordWrap);
    const auto [left, right] = InkColumns(canvas, Rect{0, 0, 200, 40});
    EXPECT_GE(left, 10);
    EXPECT_LT(right, 30);
    for (int x = 0; x < 200; ++x) {
        EXPECT_EQ(canvas.at(x, 9), kWhite) << x;
        EXPECT_EQ(canvas.at(x, 18), kWhite) << x;
    }
}

std::vector<BYTE> ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST_F(GdiplusPainterTest, SkinPicturesDecodeFromMemoryAndJunkDoesNot) {
    std::vector<BYTE> png = ReadFile(TARVIK_SKIN_PICTURE);
    ASSERT_GT(png.size(), 24u);
    // The size the PNG header gives.
    auto be32 = [&png](std::size_t at) {
        return static_cast<int>((png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3]);
    };
    const int width = be32(16), height = be32(20);

    auto picture = DecodePicture(png.data(), png.size());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(PictureOf(*picture).width, width);
    EXPECT_EQ(PictureOf(*picture).height, height);
    // The decoded picture is its own: the bytes may go.
    auto again = DecodePicture(png.data(), png.size());
    std::fill(png.begin(), png.end(), BYTE{0});
    png.clear();
    png.shrink_to_fit();
    for (const auto& [x, y] : {std::pair{0, 0}, {width / 2, height / 2}, {width - 1, height - 1}}) {
        EXPECT_EQ(PixelOf(*picture, x, y), PixelOf(*again, x, y));
    }

    const BYTE junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(DecodePicture(junk, sizeof junk), nullptr);
    EXPECT_EQ(DecodePicture(junk, 0), nullptr);
    EXPECT_EQ(DecodePicture(nullptr, 10), nullptr);
}

}  // namespace
}  // namespace tarvik::kit::win
