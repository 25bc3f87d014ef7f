/*
 * Runs a vertical scroll bar whose part rectangles all come from layoutParts(), computed from the
 * bounds, the range and the position; painting, hit testing and dragging only read them. User
 * input ends in scrollBy(), which hands the new position to the owner if there is one and
 * otherwise sets it on the bar itself. With an owner, scrollBy() does not change scrollPos_, so
 * the thumb follows once setScrollPos() is called.
 */
#include "kit/scroll_bar.h"

#include <algorithm>
#include <cstdint>

#include "kit/backend.h"
#include "kit/control_registry.h"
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
// Both tables are indexed by the Part and State enums and must keep their order: "button1hotimage"
// fills images_[Button1][Hot].
constexpr const char16_t* kStateSuffix[] = {u"normalimage", u"hotimage", u"pushedimage",
                                            u"disabledimage"};

// A rectangle of `size` whose centre pixel is the centre pixel of `r`: the left-and-upper one of
// the middle two when a length is even.
Rect CentredOn(const Rect& r, Size size) {
    // For start 10 and length 4 this gives (20 + 3) / 2 = 11, the left one of the middle pixels 11
    // and 12. The doubling is done in 64 bits so that it cannot overflow.
    const auto middle = [](int start, int length) {
        return static_cast<int>((std::int64_t{start} * 2 + length - 1) / 2);
    };
    return Rect{middle(r.x, r.width) - (size.width - 1) / 2,
                middle(r.y, r.height) - (size.height - 1) / 2, size.width, size.height};
}

}  // namespace

ScrollBar::ScrollBar() { setFixedWidth(16); }

std::u16string ScrollBar::className() const { return u"ScrollBar"; }

void* ScrollBar::getInterface(std::u16string_view name) {
    return name == u"ScrollBar" ? this : Control::getInterface(name);
}

bool ScrollBar::setAttribute(std::u16string_view name, std::u16string_view value) {
    // The part pictures form a grid of names rather than a list, so they are matched by parts.
    for (int part = 0; part < PartCount; ++part) {
        const std::u16string_view prefix(kPartPrefix[part]);
        if (!name.starts_with(prefix)) continue;
        for (int state = 0; state < StateCount; ++state) {
            // The rest of the name must match exactly. "bkimage" has a known prefix but no known
            // suffix, so it falls through to the base class.
            if (name.substr(prefix.size()) == std::u16string_view(kStateSuffix[state])) {
                images_[part][state] = std::u16string(value);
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
    // The button flags have no setter that would redo the layout, so it is done here.
    layoutParts();
    return true;
}

void ScrollBar::setRange(int range) {
    // The range is the largest scroll position. A shrinking range pulls the position along, 70
    // becoming 40 when the range drops to 40, without telling the owner.
    range_ = std::max(range, 0);
    scrollPos_ = std::clamp(scrollPos_, 0, range_);
    layoutParts();
}

void ScrollBar::setScrollPos(int position) {
    // Clamped before the comparison, so pushing past an end that is already reached costs no
    // layout.
    position = std::clamp(position, 0, range_);
    if (position == scrollPos_) return;
    scrollPos_ = position;
    layoutParts();
}

// At least 1, so a button press cannot stand still or scroll the wrong way.
void ScrollBar::setLineSize(int size) { lineSize_ = std::clamp(size, 1, kMaxExtent); }

void ScrollBar::setPos(const Rect& rect) {
    // The base goes first, because layoutParts() reads the new bounds through pos().
    Control::setPos(rect);
    layoutParts();
}

void ScrollBar::layoutParts() {
    const Rect r = pos();
    const int side = r.width;
    // The buttons are as tall as the bar is wide.
    const int buttonHeight = std::min(side, r.height / 2);
    // The cap at half the height keeps the buttons from overlapping: a bar 16 wide and 20 high
    // gets two of 10. A hidden button leaves its room to the track.
    button1_ = showButton1_ ? Rect{r.x, r.y, side, buttonHeight} : Rect{};
    button2_ = showButton2_ ? Rect{r.x, r.endY() - buttonHeight, side, buttonHeight} : Rect{};
    const int top = showButton1_ ? button1_.endY() : r.y;
    const int bottom = showButton2_ ? button2_.y : r.endY();
    track_ = Rect{r.x, top, side, std::max(bottom - top, 0)};

    // The thumb shows the part of the content in view: the bar's own height against the
    // content's (its height plus the range), but never shorter than the bar is wide.
    const std::int64_t view = std::max(r.height, 1);
    const std::int64_t length = track_.height;
    // A bar 16 wide and 200 high with both buttons has a track of 168; with a range of 600 the
    // thumb is 168 * 200 / 800 = 42. As the view is at least 1, the divisor is never zero.
    std::int64_t thumb = length * view / (view + range_);
    // The lower bound is itself capped at the track's length, since std::clamp needs its bounds in
    // order; on a very short track the thumb fills it.
    thumb = std::clamp<std::int64_t>(thumb, std::min<std::int64_t>(side, length), length);
    const std::int64_t travel = length - thumb;
    // In the same example the travel is 126, so position 300 puts the thumb 63 below the track's
    // top. With no range it rests at the top and the division is skipped.
    const std::int64_t offset = range_ > 0 ? travel * scrollPos_ / range_ : 0;
    thumb_ = Rect{r.x, track_.y + static_cast<int>(offset), side, static_cast<int>(thumb)};
    invalidate();
}

void ScrollBar::scrollBy(int delta) {
    // Added in 64 bits, so the sum cannot overflow before it is clamped.
    const int target = static_cast<int>(
        std::clamp<std::int64_t>(std::int64_t{scrollPos_} + delta, 0, range_));
    if (owner_ != nullptr) {
        owner_->scrollTo(target);
    } else {
        setScrollPos(target);
    }
}

// Rail is never returned, because its picture lies on the thumb. Any point outside the buttons and
// the thumb counts as Background.
ScrollBar::Part ScrollBar::partAt(Point point) const {
    if (button1_.contains(point)) return Button1;
    if (button2_.contains(point)) return Button2;
    if (thumb_.contains(point)) return Thumb;
    return Background;
}

void ScrollBar::drawPart(Painter& painter, Part part, const Rect& dest, bool hot, bool pushed) {
    // A state without a picture falls back: a pushed part lacking a pushed picture shows the hot
    // one if it is also hot, else the normal one.
    const std::u16string* pick = &images_[part][Normal];
    if (!isEnabled() && !images_[part][Disabled].empty()) pick = &images_[part][Disabled];
    else if (pushed && !images_[part][Pushed].empty()) pick = &images_[part][Pushed];
    else if (hot && !images_[part][Hot].empty()) pick = &images_[part][Hot];
    if (!pick->empty()) drawImage(painter, *pick, dest);
}

void ScrollBar::paintBkImage(Painter& painter) {
    Control::paintBkImage(painter);
    // Background also stands for "no part", so the background turns hot only while the pointer is
    // over a button or the thumb.
    drawPart(painter, Background, pos(), hotPart_ != Background, false);
}

void ScrollBar::paintStatus(Painter& painter) {
    if (showButton1_) drawPart(painter, Button1, button1_, hotPart_ == Button1, pushedPart_ == Button1);
    if (showButton2_) drawPart(painter, Button2, button2_, hotPart_ == Button2, pushedPart_ == Button2);
    // With nothing to scroll, neither thumb nor rail is drawn.
    if (range_ <= 0 || thumb_.isEmpty()) return;
    drawPart(painter, Thumb, thumb_, hotPart_ == Thumb, pushedPart_ == Thumb);
    // The rail picture keeps its own size, centred on the thumb.
    const ImageDescription rail = ReadImageDescription(images_[Rail][Normal]);
    if (rail.file.empty()) return;
    const Picture picture = FindPicture(rail.file, painter.scale());
    if (picture.isNull()) return;
    // A source rectangle in the description sets the size, otherwise the whole picture does. The
    // normal picture decides this for every state.
    const Size size =
        rail.source.isNull() ? Size{picture.width, picture.height} : rail.source.size();
    drawPart(painter, Rail, CentredOn(thumb_, size), hotPart_ == Thumb, pushedPart_ == Thumb);
}

void ScrollBar::onButtonDown(Event& event) {
    pushedPart_ = partAt(event.mouse);
    switch (pushedPart_) {
        case Button1: scrollBy(-lineSize_); break;
        case Button2: scrollBy(lineSize_); break;
        // Remembered so that the grabbed point stays under the pointer instead of the thumb's top
        // jumping to it.
        case Thumb: dragOffset_ = event.mouse.y - thumb_.y; break;
        default:
            // A press on the rail pages towards the pointer by one bar height.
            if (event.mouse.y < thumb_.y) scrollBy(-std::max(pos().height, 1));
            else if (event.mouse.y >= thumb_.endY()) scrollBy(std::max(pos().height, 1));
            break;
    }
    invalidate();
}

void ScrollBar::onButtonUp(Event&) {
    pushedPart_ = Background;
    invalidate();
}

void ScrollBar::onMouseMove(Event& event) {
    // The reverse of the mapping in layoutParts(): with a travel of 126 and a range of 600, a top
    // of 63 gives position 300. Beyond the track the ends hold, and a thumb that fills the track
    // has no travel to divide by.
    if (pushedPart_ == Thumb) {
        const std::int64_t travel = track_.height - thumb_.height;
        if (travel > 0) {
            const std::int64_t top = event.mouse.y - dragOffset_ - track_.y;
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
    // pushedPart_ is kept, so leaving the bar does not by itself end a drag.
    hotPart_ = Background;
    invalidate();
}

}  // namespace tarvik::kit
