#include "ui/controls/list_ctrl_ui.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "kit/attribute_table.h"
#include "kit/notation.h"

namespace tarvik {
namespace {

using kit::kDtCenter;
using kit::kDtEndEllipsis;
using kit::kDtRight;
using kit::kDtVCenter;

constexpr int kMaxScrollDelta = 100;
constexpr int kNotchSpeed = 8;           // a notch in the direction of the run, or from rest
constexpr int kReversedNotchSpeed = 12;  // a notch against the run

int HexValue(char16_t u) {
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// An item colour: one "#" if the text starts with it, then hexadecimal digits up to the first
// other character, as an unsigned 32-bit number (too large a number reads as 0xFFFFFFFF).
// Nothing is skipped before the "#", so " #FF000000" reads as 0.
std::uint32_t ReadItemColour(std::u16string_view text) {
    std::size_t i = text.starts_with(u'#') ? 1 : 0;
    std::uint64_t value = 0;
    for (; i < text.size() && HexValue(text[i]) >= 0; ++i) {
        value = value * 16 + static_cast<std::uint64_t>(HexValue(text[i]));
        if (value > 0xFFFFFFFFu) return 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(value);
}

// The words are tested in this order, each on its own, so a value holding two of them ends with
// the later one's effect.
std::uint32_t ApplyItemAlign(std::uint32_t style, std::u16string_view value) {
    if (value.find(u"left") != value.npos) style &= ~(kDtCenter | kDtRight);
    if (value.find(u"center") != value.npos) style = (style & ~kDtRight) | kDtCenter;
    if (value.find(u"right") != value.npos) style = (style & ~kDtCenter) | kDtRight;
    return style;
}

// Item colours and pictures show at once: the items paint from the record.
template <std::uint32_t kit::ListInfo::*Field>
void SetItemColour(CListCtrlUI& list, std::u16string_view value) {
    list.listInfo()->*Field = ReadItemColour(value);
    list.invalidate();
}

// A picture description is stored as written; the items read it when they paint.
template <std::u16string kit::ListInfo::*Field>
void SetItemImage(CListCtrlUI& list, std::u16string_view value) {
    list.listInfo()->*Field = std::u16string(value);
    list.invalidate();
}

// (left ÷ count)² × delta, truncated toward zero: how fast a run goes with `left` of `count`
// ticks to go. `count` is above 0.
int RunSpeed(std::uint32_t left, std::uint32_t count, int delta) {
    const double share = static_cast<double>(left) / static_cast<double>(count);
    return static_cast<int>(share * share * static_cast<double>(delta));
}

}  // namespace

CListCtrlUI::CListCtrlUI() {
    info_.font = -1;
    info_.textStyle = kDtVCenter;
    info_.textColor = 0xFF000000;
    info_.bkColor = 0;
    info_.selectedTextColor = 0xFF000000;
    info_.selectedBkColor = 0xFFC1E3FF;
    info_.hotTextColor = 0xFF000000;
    info_.hotBkColor = 0xFFE9F5FF;
    info_.disabledTextColor = 0xFFCCCCCC;
    info_.disabledBkColor = 0xFFFFFFFF;
    info_.lineColor = 0;
}

std::u16string CListCtrlUI::className() const { return u"ListCtrlUI"; }

void* CListCtrlUI::getInterface(std::u16string_view name) {
    if (name == u"ListCtrlUI") return this;
    if (name == u"IListOwner") return static_cast<kit::ListOwner*>(this);
    return TileLayout::getInterface(name);
}

bool CListCtrlUI::setAttribute(std::u16string_view name, std::u16string_view value) {
    using L = CListCtrlUI;
    using kit::ListInfo;
    static const kit::AttributeTable<L> table{
        {u"itemfont", [](L& c, std::u16string_view v) { c.info_.font = kit::ReadInt(v); }},
        {u"itemalign",
         [](L& c, std::u16string_view v) {
             c.info_.textStyle = ApplyItemAlign(c.info_.textStyle, v);
         }},
        {u"itemendellipsis",
         [](L& c, std::u16string_view v) {
             c.info_.textStyle &= ~kDtEndEllipsis;
             if (v == u"true") c.info_.textStyle |= kDtEndEllipsis;
         }},
        {u"itemtextpadding",
         [](L& c, std::u16string_view v) {
             c.info_.textPadding = kit::ReadQuad(v);
             c.needLayout();
         }},
        {u"itemtextcolor", &SetItemColour<&ListInfo::textColor>},
        {u"itembkcolor", &SetItemColour<&ListInfo::bkColor>},
        {u"itemselectedtextcolor", &SetItemColour<&ListInfo::selectedTextColor>},
        {u"itemselectedbkcolor", &SetItemColour<&ListInfo::selectedBkColor>},
        {u"itemhottextcolor", &SetItemColour<&ListInfo::hotTextColor>},
        {u"itemhotbkcolor", &SetItemColour<&ListInfo::hotBkColor>},
        {u"itemdisabledtextcolor", &SetItemColour<&ListInfo::disabledTextColor>},
        {u"itemdisabledbkcolor", &SetItemColour<&ListInfo::disabledBkColor>},
        {u"itemlinecolor", &SetItemColour<&ListInfo::lineColor>},
        {u"itembkimage", &SetItemImage<&ListInfo::bkImage>},
        {u"itemselectedimage", &SetItemImage<&ListInfo::selectedImage>},
        {u"itemhotimage", &SetItemImage<&ListInfo::hotImage>},
        {u"itemdisabledimage", &SetItemImage<&ListInfo::disabledImage>},
        {u"itemaltbk",
         [](L& c, std::u16string_view v) {
             c.info_.alternateBk = v == u"true";
             c.invalidate();
         }},
    };
    return table.apply(*this, name, value) || TileLayout::setAttribute(name, value);
}

// ---- Container operations.

kit::ListElement* CListCtrlUI::itemFacetAt(int index) const {
    kit::Control* child = itemAt(index);
    return child != nullptr ? child->interfaceAs<kit::ListElement>(u"ListItem") : nullptr;
}

void CListCtrlUI::renumberFrom(int from) {
    for (int i = std::max(from, 0); i < count(); ++i) {
        if (kit::ListElement* item = itemFacetAt(i)) item->setIndex(i);
    }
}

bool CListCtrlUI::add(std::unique_ptr<kit::Control> control) {
    if (control == nullptr) return false;
    if (auto* item = control->interfaceAs<kit::ListElement>(u"ListItem")) {
        item->setOwner(this);
        item->setIndex(count());
    }
    // The tile layout's own insertion, not this class's addAt: the item is numbered already.
    return TileLayout::addAt(std::move(control), count());
}

bool CListCtrlUI::addAt(std::unique_ptr<kit::Control> control, int index) {
    if (control == nullptr) return false;
    kit::Control* added = control.get();
    if (!TileLayout::addAt(std::move(control), index)) return false;
    if (auto* item = added->interfaceAs<kit::ListElement>(u"ListItem")) {
        item->setOwner(this);
        item->setIndex(index);
    }
    renumberFrom(index + 1);
    if (selection_ >= index) ++selection_;
    return true;
}

bool CListCtrlUI::remove(kit::Control* control) {
    if (control == nullptr) return false;
    const int index = indexOf(control);
    if (index < 0) return false;
    return removeAt(index);
}

bool CListCtrlUI::removeAt(int index) {
    if (!TileLayout::removeAt(index)) return false;
    renumberFrom(index);
    // The selected item is gone and nothing takes its place; an item before it moves it down.
    if (index == selection_) selection_ = -1;
    else if (index < selection_) --selection_;
    return true;
}

void CListCtrlUI::removeAll() {
    selection_ = -1;
    TileLayout::removeAll();
}

// ---- Selection.

bool CListCtrlUI::selectItem(int index, bool takeFocus) {
    if (index == selection_) return true;

    const int old = selection_;
    if (old >= 0) {
        if (kit::ListElement* item = itemFacetAt(old)) item->select(false);
        selection_ = -1;
    }
    if (index < 0) return false;

    kit::ListElement* item = itemFacetAt(index);
    if (item == nullptr) return false;
    selection_ = index;
    if (!item->select(true)) {
        selection_ = -1;
        return false;
    }
    if (takeFocus) itemAt(index)->setFocus();
    // Synchronous; the hook may change the list, so nothing of it is used afterwards.
    sendNotify(u"itemselect", static_cast<std::uintptr_t>(index),
               static_cast<std::intptr_t>(old));
    return true;
}

// ---- Events and smooth scrolling.

void CListCtrlUI::doEvent(kit::Event& event) {
    if (!isMouseEnabled() && kit::IsMouseEvent(event.type)) {
        if (parent() != nullptr) parent()->doEvent(event);
        else TileLayout::doEvent(event);
        return;
    }
    if (event.type == kit::EventType::Timer && event.wParam == kScrollTimer) {
        onScrollTick();
        return;
    }
    if (event.type == kit::EventType::ScrollWheel) {
        onWheelNotch(event.wParam);
        return;
    }
    TileLayout::doEvent(event);
}

int CListCtrlUI::carriedSpeed() const {
    return stepCount_ > 0 ? RunSpeed(stepsLeft_, stepCount_, scrollDelta_) : 0;
}

void CListCtrlUI::onScrollTick() {
    if (stepsLeft_ > 0) {
        --stepsLeft_;
        const kit::Point position = scrollPos();
        const int d = RunSpeed(stepsLeft_, stepCount_, scrollDelta_);
        // A positive speed scrolls up (towards 0), a negative one down (towards the range).
        if ((d > 0 && position.y != 0) || (d < 0 && position.y != scrollRange().height)) {
            setScrollPos(kit::Point{position.x, position.y - d});
            return;
        }
    }
    // The run is over: it ran out of ticks, slowed to nothing or reached an end.
    scrollDelta_ = 0;
    stepCount_ = 0;
    stepsLeft_ = 0;
    killTimer(kScrollTimer);
}

void CListCtrlUI::onWheelNotch(std::uintptr_t direction) {
    const int carry = carriedSpeed();
    if (direction == 0) {
        scrollDelta_ = carry + (scrollDelta_ >= 0 ? kNotchSpeed : kReversedNotchSpeed);
    } else if (direction == 1) {
        scrollDelta_ = carry - (scrollDelta_ <= 0 ? kNotchSpeed : kReversedNotchSpeed);
    }
    scrollDelta_ = std::clamp(scrollDelta_, -kMaxScrollDelta, kMaxScrollDelta);
    // The run's length grows with the square root of its speed: five ticks per whole root.
    const auto root =
        static_cast<std::uint32_t>(std::sqrt(static_cast<double>(std::abs(scrollDelta_))));
    stepCount_ = root * 5;
    stepsLeft_ = stepCount_;
    setTimer(kScrollTimer, kScrollPeriodMs);
}

}  // namespace tarvik
