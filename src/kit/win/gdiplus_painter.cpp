#include "kit/win/gdiplus_painter.h"

#include <shlwapi.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace tarvik::kit::win {
namespace {

Gdiplus::Rect ToGdi(const Rect& r) { return Gdiplus::Rect(r.x, r.y, r.width, r.height); }

Gdiplus::Color ColourOf(std::uint32_t argb) { return Gdiplus::Color(static_cast<Gdiplus::ARGB>(argb)); }

constexpr int kScaledBandPixels = 64 * 1024;

// The part of `picture` (which lies inside it) scaled to `dest` by nearest neighbour (each device
// pixel takes the source pixel under its centre), only the `visible` part of `dest`; nullptr when
// it cannot be made.
std::unique_ptr<Gdiplus::Bitmap> ScaledPart(Gdiplus::Bitmap& picture, const Rect& part, const Rect& dest,
                                            const Rect& visible) {
    auto scaled = std::make_unique<Gdiplus::Bitmap>(visible.width, visible.height, PixelFormat32bppPARGB);
    if (scaled->GetLastStatus() != Gdiplus::Ok) return nullptr;
    Gdiplus::BitmapData from{}, to{};
    Gdiplus::Rect fromRect = ToGdi(part), toRect(0, 0, visible.width, visible.height);
    if (picture.LockBits(&fromRect, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &from) !=
        Gdiplus::Ok) {
        return nullptr;
    }
    if (scaled->LockBits(&toRect, Gdiplus::ImageLockModeWrite, PixelFormat32bppPARGB, &to) != Gdiplus::Ok) {
        picture.UnlockBits(&from);
        return nullptr;
    }
    // The source column or row under the centre of destination pixel `d` of `length`.
    const auto sourceOf = [](int d, int length, int sourceLength) {
        const std::int64_t s = (2 * static_cast<std::int64_t>(d) + 1) * sourceLength / (2 * static_cast<std::int64_t>(length));
        return static_cast<int>(std::clamp<std::int64_t>(s, 0, sourceLength - 1));
    };
    std::vector<int> columns(static_cast<std::size_t>(visible.width));
    for (int x = 0; x < visible.width; ++x) {
        columns[static_cast<std::size_t>(x)] = sourceOf(visible.x - dest.x + x, dest.width, part.width);
    }
    for (int y = 0; y < visible.height; ++y) {
        const int sourceRow = sourceOf(visible.y - dest.y + y, dest.height, part.height);
        const auto* in = reinterpret_cast<const std::uint32_t*>(
            static_cast<const BYTE*>(from.Scan0) + static_cast<std::ptrdiff_t>(sourceRow) * from.Stride);
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(to.Scan0) +
                                                     static_cast<std::ptrdiff_t>(y) * to.Stride);
        for (int x = 0; x < visible.width; ++x) out[x] = in[columns[static_cast<std::size_t>(x)]];
    }
    scaled->UnlockBits(&to);
    picture.UnlockBits(&from);
    return scaled;
}

}  // namespace

// The face if the system has it, else the system's sans-serif face. The layouts name a face that
// a system may lack; Wine knows no generic family and finds only the faces fontconfig offers.
std::unique_ptr<Gdiplus::Font> MakeFont(const FontDefinition& definition) {
    INT style = Gdiplus::FontStyleRegular;
    if (definition.bold) style |= Gdiplus::FontStyleBold;
    if (definition.italic) style |= Gdiplus::FontStyleItalic;
    if (definition.underline) style |= Gdiplus::FontStyleUnderline;
    const auto size = static_cast<Gdiplus::REAL>(std::clamp(definition.pixelSize, 1, kMaxFontPixelSize));
    auto fontOf = [&](const Gdiplus::FontFamily* family) -> std::unique_ptr<Gdiplus::Font> {
        if (family == nullptr || !family->IsAvailable()) return nullptr;
        auto font = std::make_unique<Gdiplus::Font>(family, size, style, Gdiplus::UnitPixel);
        return font->IsAvailable() ? std::move(font) : nullptr;
    };
    const std::wstring face(definition.face.begin(), definition.face.end());
    for (const wchar_t* name : {face.c_str(), L"Segoe UI", L"Tahoma", L"Arial", L"DejaVu Sans"}) {
        const Gdiplus::FontFamily family(name);
        if (auto font = fontOf(&family)) return font;
        if (name == face.c_str()) {
            if (auto generic = fontOf(Gdiplus::FontFamily::GenericSansSerif())) return generic;
        }
    }
    // No face at all: a font object that draws nothing, rather than none.
    return std::make_unique<Gdiplus::Font>(L"", size, style, Gdiplus::UnitPixel);
}

std::wstring GdiplusText(std::u16string_view text) {
    // An empty line holds one space: GDI+ under Wine drops empty lines altogether (a blank line
    // between two paragraphs vanishes), and a space draws nothing on any system.
    std::wstring wide;
    wide.reserve(text.size() + 4);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\n' && (i == 0 || text[i - 1] == u'\n')) wide.push_back(L' ');
        wide.push_back(static_cast<wchar_t>(c));
    }
    return wide;
}

void SetTextFormat(Gdiplus::StringFormat& format, unsigned flags) {
    format.SetAlignment((flags & kTextRight)     ? Gdiplus::StringAlignmentFar
                        : (flags & kTextHCenter) ? Gdiplus::StringAlignmentCenter
                                                 : Gdiplus::StringAlignmentNear);
    format.SetLineAlignment((flags & kTextBottom)    ? Gdiplus::StringAlignmentFar
                            : (flags & kTextVCenter) ? Gdiplus::StringAlignmentCenter
                                                     : Gdiplus::StringAlignmentNear);
    INT formatFlags = 0;
    if (!(flags & kTextWordWrap) || (flags & kTextSingleLine)) formatFlags |= Gdiplus::StringFormatFlagsNoWrap;
    format.SetFormatFlags(formatFlags);
    format.SetTrimming((flags & kTextEndEllipsis) ? Gdiplus::StringTrimmingEllipsisCharacter
                                                  : Gdiplus::StringTrimmingNone);
}

GdiplusSession::GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    status_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr);
}

GdiplusSession::~GdiplusSession() {
    if (ok()) Gdiplus::GdiplusShutdown(token_);
}

std::unique_ptr<Gdiplus::Bitmap> DecodePicture(const void* bytes, std::size_t size) {
    if (bytes == nullptr || size == 0 || size > UINT_MAX) return nullptr;
    IStream* stream = SHCreateMemStream(static_cast<const BYTE*>(bytes), static_cast<UINT>(size));
    if (stream == nullptr) return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> decoded(Gdiplus::Bitmap::FromStream(stream));
    stream->Release();
    if (!decoded || decoded->GetLastStatus() != Gdiplus::Ok) return nullptr;
    const INT width = static_cast<INT>(decoded->GetWidth());
    const INT height = static_cast<INT>(decoded->GetHeight());
    if (width <= 0 || height <= 0) return nullptr;
    // A copy in one pixel format, drawn quickest and free of the stream the decoder may still
    // read from.
    auto picture = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppPARGB);
    if (picture->GetLastStatus() != Gdiplus::Ok) return nullptr;
    Gdiplus::Graphics graphics(picture.get());
    graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    if (graphics.DrawImage(decoded.get(), Gdiplus::Rect(0, 0, width, height), 0, 0, width, height,
                           Gdiplus::UnitPixel) != Gdiplus::Ok) {
        return nullptr;
    }
    return picture;
}

Picture PictureOf(Gdiplus::Bitmap& bitmap, int ratio) {
    return Picture{&bitmap, static_cast<int>(bitmap.GetWidth()) / ratio,
                   static_cast<int>(bitmap.GetHeight()) / ratio, ratio};
}

Rect DeviceRect(const Rect& layout, double scale) {
    if (scale == 1.0) return layout;
    const auto at = [scale](long long edge) { return static_cast<int>(std::llround(edge * scale)); };
    const int x = at(layout.x), y = at(layout.y);
    return Rect{x, y, at(static_cast<long long>(layout.x) + layout.width) - x,
                at(static_cast<long long>(layout.y) + layout.height) - y};
}

GdiplusPainter::GdiplusPainter(Gdiplus::Graphics& graphics, double scale)
    : graphics_(graphics), scale_(scale > 0 ? scale : 1.0) {
    // Pictures scale as Qt's painter scales them without smoothing: each target pixel takes the
    // source pixel under its centre, and no neighbour bleeds in at a piece's edge.
    graphics_.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    graphics_.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    graphics_.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
}

void GdiplusPainter::save() { saved_.push_back(graphics_.Save()); }

void GdiplusPainter::restore() {
    if (saved_.empty()) return;
    graphics_.Restore(saved_.back());
    saved_.pop_back();
}

void GdiplusPainter::setClip(const Rect& rect) {
    graphics_.SetClip(ToGdi(device(rect)), Gdiplus::CombineModeReplace);
}

void GdiplusPainter::intersectClip(const Rect& rect) {
    graphics_.SetClip(ToGdi(device(rect)), Gdiplus::CombineModeIntersect);
}

void GdiplusPainter::fillRect(const Rect& rect, std::uint32_t argb) {
    Gdiplus::SolidBrush brush(ColourOf(argb));
    graphics_.FillRectangle(&brush, ToGdi(device(rect)));
}

void GdiplusPainter::drawPicture(const Rect& layoutDest, const Picture& picture,
                                 const Rect& layoutSource) {
    if (picture.isNull()) return;
    const Rect dest = device(layoutDest);
    // The source in the bitmap's own pixels: a doubled picture has `ratio` to each layout pixel.
    const int r = picture.ratio;
    const Rect source{layoutSource.x * r, layoutSource.y * r, layoutSource.width * r,
                      layoutSource.height * r};
    if (dest.isEmpty() || source.isEmpty()) return;
    auto* bitmap = const_cast<Gdiplus::Bitmap*>(static_cast<const Gdiplus::Bitmap*>(picture.handle));
    const int bitmapWidth = static_cast<int>(bitmap->GetWidth());
    const int bitmapHeight = static_cast<int>(bitmap->GetHeight());
    // Stretched or shrunk (the middle and edge pieces of a nine-piece picture, anything at a
    // fractional scale): scaled here, by nearest neighbour as Qt's painter does without
    // smoothing, and drawn 1:1. GDI+ under Wine, scaling a picture itself, leaves the first row
    // and column of the destination unpainted or samples the neighbouring piece there: a dark
    // seam where the pieces meet (the black under the window shows through). Only what the clip
    // lets through is scaled.
    if (dest.width != source.width || dest.height != source.height) {
        Gdiplus::Rect clip;
        graphics_.GetClipBounds(&clip);
        const Rect visible = dest.intersected(Rect{clip.X, clip.Y, clip.Width, clip.Height});
        if (visible.isEmpty()) return;
        // In bands of about 256 KiB, so that a window's background needs no second copy of
        // its size.
        const int band = std::max(1, kScaledBandPixels / visible.width);
        for (int y = visible.y; y < visible.endY(); y += band) {
            const Rect part{visible.x, y, visible.width, std::min(band, visible.endY() - y)};
            const std::unique_ptr<Gdiplus::Bitmap> scaled = ScaledPart(*bitmap, source, dest, part);
            if (!scaled) return;
            graphics_.DrawImage(scaled.get(), ToGdi(part));
        }
        return;
    }
    // Drawn 1:1: a part of the picture is copied out and drawn whole, as GDI+ under Wine, given
    // a source rectangle that does not start at the picture's top, samples the row above it for
    // the first row of the destination.
    std::unique_ptr<Gdiplus::Bitmap> part;
    if (source.x != 0 || source.y != 0 || source.width != bitmapWidth ||
        source.height != bitmapHeight) {
        part.reset(bitmap->Clone(ToGdi(source), PixelFormat32bppPARGB));
        if (!part || part->GetLastStatus() != Gdiplus::Ok) return;
        bitmap = part.get();
    }
    graphics_.DrawImage(bitmap, ToGdi(dest));
}

const Gdiplus::Font& GdiplusPainter::fontFor(const FontDefinition& definition) {
    if (!lastFont_ || !lastDefinition_ || !(*lastDefinition_ == definition)) {
        lastFont_ = MakeFont(definition);
        lastDefinition_ = definition;
    }
    return *lastFont_;
}

void GdiplusPainter::drawText(const Rect& box, std::u16string_view text, const FontDefinition& font,
                              std::uint32_t rgb, unsigned flags) {
    if (text.empty() || box.isEmpty()) return;
    Gdiplus::StringFormat format;
    SetTextFormat(format, flags);
    const std::wstring wide = GdiplusText(text);
    Gdiplus::SolidBrush brush(ColourOf(TextColour(rgb)));
    const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(box.x), static_cast<Gdiplus::REAL>(box.y),
                                static_cast<Gdiplus::REAL>(box.width),
                                static_cast<Gdiplus::REAL>(box.height));
    // The text stays inside its box, as on Qt.
    const Gdiplus::GraphicsState state = graphics_.Save();
    graphics_.SetClip(ToGdi(device(box)), Gdiplus::CombineModeIntersect);
    // Laid out in layout pixels and drawn through the scale, as the kit measured it (the
    // measuring graphics carries the same scale): the glyphs are rendered at the device's size.
    if (scale_ != 1.0) {
        graphics_.ScaleTransform(static_cast<Gdiplus::REAL>(scale_), static_cast<Gdiplus::REAL>(scale_));
    }
    graphics_.DrawString(wide.c_str(), static_cast<INT>(wide.size()), &fontFor(font), layout, &format,
                         &brush);
    graphics_.Restore(state);
}

void GdiplusPainter::strokeRoundedRect(const Rect& layoutOuter, int layoutPenWidth, int layoutRadius,
                                       std::uint32_t argb) {
    const Rect outer = device(layoutOuter);
    const auto penWidth = static_cast<Gdiplus::REAL>(layoutPenWidth * scale_);
    const auto radius = static_cast<Gdiplus::REAL>(layoutRadius * scale_);
    const Gdiplus::REAL inset = penWidth / 2.0f;
    const Gdiplus::REAL x = outer.x + inset, y = outer.y + inset;
    const Gdiplus::REAL w = outer.width - 2 * inset, h = outer.height - 2 * inset;
    const Gdiplus::REAL d = std::min({2.0f * radius, w, h});
    if (w <= 0 || h <= 0) return;
    Gdiplus::GraphicsPath path;
    if (d > 0) {
        path.AddArc(x, y, d, d, 180, 90);
        path.AddArc(x + w - d, y, d, d, 270, 90);
        path.AddArc(x + w - d, y + h - d, d, d, 0, 90);
        path.AddArc(x, y + h - d, d, d, 90, 90);
        path.CloseFigure();
    } else {
        path.AddRectangle(Gdiplus::RectF(x, y, w, h));
    }
    const Gdiplus::GraphicsState state = graphics_.Save();
    graphics_.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    graphics_.SetPixelOffsetMode(Gdiplus::PixelOffsetModeNone);
    Gdiplus::Pen pen(ColourOf(argb), penWidth);
    graphics_.DrawPath(&pen, &path);
    graphics_.Restore(state);
}

}  // namespace tarvik::kit::win
