/*
 * Draws the kit's rectangles, pictures, text and outlines through a borrowed QPainter, and makes
 * the fonts for it. Text asks for its font in two stages: QtPainter first compares with the last
 * definition it used, then EntryFor searches a list shared by the whole process and calls MakeFont
 * on a miss. That list has no lock, so one thread must do all of this.
 */
#include "kit/qt/painter.h"

#include <QColor>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPen>
#include <QStringList>
#include <algorithm>
#include <deque>

namespace tarvik::kit {
namespace {

struct FontEntry {
    FontDefinition definition;
    QFont font;
    QFontMetrics metrics;
};

// Enough for every font of the open windows; a damaged layout with countless fonts only makes the
// oldest ones be made again.
constexpr std::size_t kKeptFonts = 64;

// The reference holds until the entry is dropped, as a deque leaves its other elements in place
// when its ends change. Entries go in the order they were made, however recently used.
const FontEntry& EntryFor(const FontDefinition& definition) {
    static std::deque<FontEntry> entries;
    for (const FontEntry& entry : entries) {
        if (entry.definition == definition) return entry;
    }
    if (entries.size() >= kKeptFonts) entries.pop_front();
    QFont font = MakeFont(definition);
    // The metrics must be taken before the font is moved into the entry.
    QFontMetrics metrics(font);
    return entries.emplace_back(FontEntry{definition, std::move(font), std::move(metrics)});
}

}  // namespace

int QtTextFlags(unsigned flags) {
    int qt = 0;
    // Right wins over centre, and bottom does likewise below: kTextRight with kTextHCenter gives
    // AlignRight | AlignTop.
    if (flags & kTextRight) qt |= Qt::AlignRight;
    else if (flags & kTextHCenter) qt |= Qt::AlignHCenter;
    else qt |= Qt::AlignLeft;
    if (flags & kTextBottom) qt |= Qt::AlignBottom;
    else if (flags & kTextVCenter) qt |= Qt::AlignVCenter;
    else qt |= Qt::AlignTop;
    if (flags & kTextWordWrap) qt |= Qt::TextWordWrap;
    if (flags & kTextSingleLine) qt |= Qt::TextSingleLine;
    return qt;
}

QFont MakeFont(const FontDefinition& definition) {
    QFont font;
    // The style hint makes fontconfig pick a sans-serif face when the named one is missing.
    font.setFamilies(
        QStringList{QString::fromStdU16String(definition.face), QStringLiteral("sans-serif")});
    font.setStyleHint(QFont::SansSerif);
    // Qt refuses a pixel size of 0 or less, so such a definition gets 1.
    font.setPixelSize(std::clamp(definition.pixelSize, 1, kMaxFontPixelSize));
    font.setBold(definition.bold);
    font.setItalic(definition.italic);
    font.setUnderline(definition.underline);
    return font;
}

QFont FontFor(const FontDefinition& definition) { return EntryFor(definition).font; }

QFontMetrics MetricsFor(const FontDefinition& definition) { return EntryFor(definition).metrics; }

void QtPainter::fillRect(const Rect& rect, std::uint32_t argb) {
    painter_.fillRect(ToQRect(rect), QColor::fromRgba(argb));
}

double QtPainter::scale() const {
    const QPaintDevice* device = painter_.device();
    return device != nullptr ? device->devicePixelRatioF() : 1.0;
}

void QtPainter::drawPicture(const Rect& dest, const Picture& picture, const Rect& source) {
    if (picture.isNull()) return;
    // The source is in layout pixels of the picture; a doubled picture has `ratio` pixels to each.
    const int r = picture.ratio;
    // At ratio 2 a source of (3, 4, 10, 10) reads pixels (6, 8, 20, 20); the destination stays in
    // layout pixels.
    const QRect pixels(source.x * r, source.y * r, source.width * r, source.height * r);
    painter_.drawImage(ToQRect(dest), *static_cast<const QImage*>(picture.handle), pixels);
}

// The result refers to lastFont_, which the next call with another definition overwrites.
// MetricsFor leaves it alone, so drawText may hold it across the eliding.
const QFont& QtPainter::fontFor(const FontDefinition& definition) {
    if (!lastDefinition_ || !(*lastDefinition_ == definition)) {
        lastFont_ = FontFor(definition);
        lastDefinition_ = definition;
    }
    return lastFont_;
}

void QtPainter::drawText(const Rect& box, std::u16string_view text, const FontDefinition& font,
                         std::uint32_t rgb, unsigned flags) {
    const QFont& qfont = fontFor(font);
    QString shown = ToQString(text);
    if (flags & kTextEndEllipsis) {
        shown = MetricsFor(font).elidedText(shown, Qt::ElideRight, box.width);
    }
    painter_.setFont(qfont);
    painter_.setPen(QColor::fromRgb(TextColour(rgb)));
    painter_.drawText(ToQRect(box), QtTextFlags(flags), shown);
}

void QtPainter::strokeRoundedRect(const Rect& outer, int penWidth, int radius, std::uint32_t argb) {
    // Keeps the antialiasing, pen and brush set here from reaching later drawing.
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setPen(QPen(QColor::fromRgba(argb), penWidth));
    painter_.setBrush(Qt::NoBrush);
    // Qt centres the pen on the path, so moving in by half its width keeps the stroke inside
    // `outer`: a pen of 3 on a width of 100 runs its path from 1.5 to 98.5.
    const qreal inset = penWidth / 2.0;
    painter_.drawRoundedRect(QRectF(ToQRect(outer)).adjusted(inset, inset, -inset, -inset), radius,
                             radius);
    painter_.restore();
}

}  // namespace tarvik::kit
