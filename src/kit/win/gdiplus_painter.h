#pragma once

#include <windows.h>
// GDI+ after windows.h, which it needs.
#include <gdiplus.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/painter.h"

// The kit's painter on Windows: GDI+ on a window's back buffer or on a bitmap, and the skin's
// pictures decoded by GDI+ from the bytes in memory.
namespace tarvik::kit::win {

// GDI+ for as long as the object lives; one per program (or test), made before the first
// picture is decoded or painted and ended after the last one is gone.
class GdiplusSession {
public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

    bool ok() const { return status_ == Gdiplus::Ok; }

private:
    ULONG_PTR token_ = 0;
    Gdiplus::Status status_ = Gdiplus::GenericError;
};

// Decodes picture bytes (PNG, or any format GDI+ reads) into a 32-bit ARGB bitmap of its own,
// independent of the bytes; nullptr when they are no picture.
std::unique_ptr<Gdiplus::Bitmap> DecodePicture(const void* bytes, std::size_t size);

// The GDI+ font for a layout's font definition: its face when the system has it, else a
// sans-serif face; never null.
std::unique_ptr<Gdiplus::Font> MakeFont(const FontDefinition& definition);

// `text` as GDI+ draws and measures it the same on every system.
std::wstring GdiplusText(std::u16string_view text);

// Sets up `format` for the kText placement flags, as the painter draws and the kit measures.
void SetTextFormat(Gdiplus::StringFormat& format, unsigned flags);

// A decoded picture as the painter receives it, `ratio` bitmap pixels to a layout pixel; the
// bitmap must outlive its use.
Picture PictureOf(Gdiplus::Bitmap& bitmap, int ratio = 1);

// The device pixels a layout rectangle covers at `scale`: each edge is rounded on its own, so
// rectangles that share an edge in layout pixels share it on the device too (no gap, no overlap
// where the nine pieces of a picture meet).
Rect DeviceRect(const Rect& layout, double scale);

// Paints in layout pixels onto a device surface `scale` device pixels to the layout pixel (the
// window's DPI over 96): rectangles map edge by edge (DeviceRect), text is drawn in the font
// scaled to the device, and pictures are drawn from their doubled set where the scale asks for
// it.
class GdiplusPainter final : public Painter {
public:
    explicit GdiplusPainter(Gdiplus::Graphics& graphics, double scale = 1.0);

    double scale() const override { return scale_; }
    void save() override;
    void restore() override;
    void setClip(const Rect& rect) override;
    void intersectClip(const Rect& rect) override;
    void fillRect(const Rect& rect, std::uint32_t argb) override;
    void drawPicture(const Rect& dest, const Picture& picture, const Rect& source) override;
    void drawText(const Rect& box, std::u16string_view text, const FontDefinition& font,
                  std::uint32_t rgb, unsigned flags) override;
    void strokeRoundedRect(const Rect& outer, int penWidth, int radius, std::uint32_t argb) override;

private:
    const Gdiplus::Font& fontFor(const FontDefinition& definition);

    Rect device(const Rect& layout) const { return DeviceRect(layout, scale_); }

    Gdiplus::Graphics& graphics_;
    double scale_;
    std::vector<Gdiplus::GraphicsState> saved_;
    // The last font asked for: a window's texts mostly share one or two fonts.
    std::optional<FontDefinition> lastDefinition_;
    std::unique_ptr<Gdiplus::Font> lastFont_;
};

}  // namespace tarvik::kit::win
