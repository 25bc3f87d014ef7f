#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <optional>

#include "kit/painter.h"
#include "kit/qt/types.h"

// The kit's painter on Qt: a QPainter on a widget or an image, and the fonts it draws and
// measures with.
namespace tarvik::kit {

// A picture of the Qt image cache as the painter receives it, `ratio` image pixels to a layout
// pixel; the image must outlive its use.
inline Picture PictureOf(const QImage& image, int ratio = 1) {
    return image.isNull() ? Picture{}
                          : Picture{&image, image.width() / ratio, image.height() / ratio, ratio};
}

// The Qt alignment and wrapping flags for kText flags (the ellipsis is the painter's own step).
int QtTextFlags(unsigned flags);

// A font of the face at the pixel size; a missing face falls back to the sans-serif face
// fontconfig offers.
QFont MakeFont(const FontDefinition& definition);

// The font of a definition and its metrics, made once and kept for the definitions in use (a
// window's texts share a few fonts, and making a font and its metrics costs a font lookup).
// Main thread only.
QFont FontFor(const FontDefinition& definition);
QFontMetrics MetricsFor(const FontDefinition& definition);

class QtPainter final : public Painter {
public:
    explicit QtPainter(QPainter& painter) : painter_(painter) {}

    // The device pixel ratio of the surface painted on (2 at QT_SCALE_FACTOR=2).
    double scale() const override;
    void save() override { painter_.save(); }
    void restore() override { painter_.restore(); }
    void setClip(const Rect& rect) override { painter_.setClipRect(ToQRect(rect)); }
    void intersectClip(const Rect& rect) override {
        painter_.setClipRect(ToQRect(rect), Qt::IntersectClip);
    }
    void fillRect(const Rect& rect, std::uint32_t argb) override;
    void drawPicture(const Rect& dest, const Picture& picture, const Rect& source) override;
    void drawText(const Rect& box, std::u16string_view text, const FontDefinition& font,
                  std::uint32_t rgb, unsigned flags) override;
    void strokeRoundedRect(const Rect& outer, int penWidth, int radius, std::uint32_t argb) override;

private:
    const QFont& fontFor(const FontDefinition& definition);

    QPainter& painter_;
    // The last font asked for: a window's texts mostly share one or two fonts.
    std::optional<FontDefinition> lastDefinition_;
    QFont lastFont_;
};

}  // namespace tarvik::kit
