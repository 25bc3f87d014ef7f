#include "kit/scroll_bar.h"

#include <QImage>
#include <algorithm>
#include <cstdint>

#include "kit/control_registry.h"
#include "kit/image_cache.h"
#include "kit/image_description.h"
#include "kit/notation.h"

namespace tarvik::kit {
namespace {

[[maybe_unused]] const bool registered =
    RegisterControlElement(u"ScrollBar", []() -> std::unique_ptr<Control> {
        return std::make_unique<ScrollBar>();
    });

// Attribute name prefixes of the parts and suffixes of the states, as the "VScrollBar" style
// writes them: "button1normalimage", "thumbhotimage", "bkdisabledimage", ...
constexpr const char16_t* kPartPrefix[] = {u"bk", u"button1", u"button2", u"thumb", u"rail"};
constexpr const char16_t* kStateSuffix[] = {u"normalimage", u"hotimage", u"pushedimage",
                                            u"disabledimage"};

}  // namespace

ScrollBar::ScrollBar() { setFixedWidth(16); }

QString ScrollBar::className() const { return QStringLiteral("ScrollBar"); }

void* ScrollBar::getInterface(QStringView name) {
    return name == u"ScrollBar" ? this : Control::getInterface(name);
}

bool ScrollBar::setAttribute(QStringView name, QStringView value) {
    // The part pictures form a grid of names rather than a list, so they are matched by parts.
    for (int part = 0; part < PartCount; ++part) {
        const QStringView prefix(kPartPrefix[part]);
        if (!name.startsWith(prefix)) continue;
        for (int state = 0; state < StateCount; ++state) {
            if (name.mid(prefix.size()) == QStringView(kStateSuffix[state])) {
                images_[part][state] = value.toString();
                invalidate();
                return true;
            }
        }
    }
    if (name == u"showbutton1") {
        showButton1_ = ReadBool(value);
    } else if (name == u"showbutton2") {
        showButton2_ = ReadBool(value);
    } else if (name == u"linesize") {
        setLineSize(ReadInt(value));
    } else if (name == u"range") {
        setRange(ReadInt(value));
    } else if (name == u"value") {
        setScrollPos(ReadInt(value));
    } else {
        return Control::setAttribute(name, value);
    }
    layoutParts();
    return true;
}

void ScrollBar::setRange(int range) {
    range_ = std::max(range, 0);
    scrollPos_ = std::clamp(scrollPos_, 0, range_);
    layoutParts();
}

void ScrollBar::setScrollPos(int position) {
    position = std::clamp(position, 0, range_);
    if (position == scrollPos_) return;
    scrollPos_ = position;
    layoutParts();
}

void ScrollBar::setLineSize(int size) { lineSize_ = std::clamp(size, 1, kMaxExtent); }

void ScrollBar::setPos(const QRect& rect) {
    Control::setPos(rect);
    layoutParts();
}

void ScrollBar::layoutParts() {
    const QRect r = pos();
    const int side = r.width();
    // The buttons are as tall as the bar is wide.
    button1_ = showButton1_ ? QRect(r.left(), r.top(), side, std::min(side, r.height() / 2)) : QRect();
    button2_ = showButton2_
                   ? QRect(r.left(), r.bottom() + 1 - std::min(side, r.height() / 2), side,
                           std::min(side, r.height() / 2))
                   : QRect();
    const int top = showButton1_ ? button1_.bottom() + 1 : r.top();
    const int bottom = showButton2_ ? button2_.top() : r.bottom() + 1;
    track_ = QRect(r.left(), top, side, std::max(bottom - top, 0));

    // The thumb shows the part of the content in view: the bar's own height against the
    // content's (its height plus the range), but never shorter than the bar is wide.
    const std::int64_t view = std::max(r.height(), 1);
    const std::int64_t length = track_.height();
    std::int64_t thumb = length * view / (view + range_);
    thumb = std::clamp<std::int64_t>(thumb, std::min<std::int64_t>(side, length), length);
    const std::int64_t travel = length - thumb;
    const std::int64_t offset = range_ > 0 ? travel * scrollPos_ / range_ : 0;
    thumb_ = QRect(r.left(), track_.top() + static_cast<int>(offset), side, static_cast<int>(thumb));
    invalidate();
}

void ScrollBar::scrollBy(int delta) {
    const int target = static_cast<int>(
        std::clamp<std::int64_t>(std::int64_t{scrollPos_} + delta, 0, range_));
    if (owner_ != nullptr) {
        owner_->scrollTo(target);
    } else {
        setScrollPos(target);
    }
}

ScrollBar::Part ScrollBar::partAt(QPoint point) const {
    if (button1_.contains(point)) return Button1;
    if (button2_.contains(point)) return Button2;
    if (thumb_.contains(point)) return Thumb;
    return Background;
}

void ScrollBar::drawPart(Painter& painter, Part part, const QRect& dest, bool hot, bool pushed) {
    const QString* pick = &images_[part][Normal];
    if (!isEnabled() && !images_[part][Disabled].isEmpty()) pick = &images_[part][Disabled];
    else if (pushed && !images_[part][Pushed].isEmpty()) pick = &images_[part][Pushed];
    else if (hot && !images_[part][Hot].isEmpty()) pick = &images_[part][Hot];
    if (!pick->isEmpty()) drawImage(painter, *pick, dest);
}

void ScrollBar::paintBkImage(Painter& painter) {
    Control::paintBkImage(painter);
    drawPart(painter, Background, pos(), hotPart_ != Background, false);
}

void ScrollBar::paintStatus(Painter& painter) {
    if (showButton1_) drawPart(painter, Button1, button1_, hotPart_ == Button1, pushedPart_ == Button1);
    if (showButton2_) drawPart(painter, Button2, button2_, hotPart_ == Button2, pushedPart_ == Button2);
    if (range_ <= 0 || thumb_.isEmpty()) return;
    drawPart(painter, Thumb, thumb_, hotPart_ == Thumb, pushedPart_ == Thumb);
    // The rail picture keeps its own size, centred on the thumb.
    const ImageDescription rail = ReadImageDescription(images_[Rail][Normal]);
    if (rail.file.isEmpty()) return;
    const QImage& picture = ImageCache::instance().image(rail.file);
    if (picture.isNull()) return;
    const QSize size = rail.source.isNull() ? picture.size() : rail.source.size();
    QRect dest(QPoint(0, 0), size);
    dest.moveCenter(thumb_.center());
    drawPart(painter, Rail, dest, hotPart_ == Thumb, pushedPart_ == Thumb);
}

void ScrollBar::onButtonDown(Event& event) {
    pushedPart_ = partAt(event.mouse);
    switch (pushedPart_) {
        case Button1: scrollBy(-lineSize_); break;
        case Button2: scrollBy(lineSize_); break;
        case Thumb: dragOffset_ = event.mouse.y() - thumb_.top(); break;
        default:
            // A press on the rail pages towards the pointer by one bar height.
            if (event.mouse.y() < thumb_.top()) scrollBy(-std::max(pos().height(), 1));
            else if (event.mouse.y() > thumb_.bottom()) scrollBy(std::max(pos().height(), 1));
            break;
    }
    invalidate();
}

void ScrollBar::onButtonUp(Event&) {
    pushedPart_ = Background;
    invalidate();
}

void ScrollBar::onMouseMove(Event& event) {
    if (pushedPart_ == Thumb) {
        const std::int64_t travel = track_.height() - thumb_.height();
        if (travel > 0) {
            const std::int64_t top = event.mouse.y() - dragOffset_ - track_.top();
            const std::int64_t position = std::clamp<std::int64_t>(top, 0, travel) * range_ / travel;
            scrollBy(static_cast<int>(position - scrollPos_));
        }
        return;
    }
    const Part part = partAt(event.mouse);
    if (part != hotPart_) {
        hotPart_ = part;
        invalidate();
    }
}

void ScrollBar::onMouseLeave(Event&) {
    hotPart_ = Background;
    invalidate();
}

}  // namespace tarvik::kit
