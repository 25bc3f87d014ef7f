#include "kit/list_item.h"

#include "kit/control_registry.h"
#include "kit/layout_window.h"

namespace tarvik::kit {
namespace {

[[maybe_unused]] const bool registered =
    RegisterControlElement(u"ListItem", []() -> std::unique_ptr<Control> {
        return std::make_unique<ListItem>();
    });

// The list's text style is written in the classic drawing flags, which the painter's flags
// share.
static_assert(kDtCenter == kTextHCenter && kDtRight == kTextRight && kDtVCenter == kTextVCenter &&
              kDtBottom == kTextBottom && kDtSingleLine == kTextSingleLine &&
              kDtEndEllipsis == kTextEndEllipsis);

}  // namespace

std::u16string ListItem::className() const { return u"ListItem"; }

void* ListItem::getInterface(std::u16string_view name) {
    if (name == u"ListItem") return static_cast<ListElement*>(this);
    return Control::getInterface(name);
}

void ListItem::setOwner(ListOwner* owner) {
    owner_ = owner;
    invalidate();
}

bool ListItem::select(bool selected) {
    if (selected == selected_) return true;
    selected_ = selected;
    invalidate();
    return true;
}

void ListItem::paintBkColor(Painter& painter) {
    const ListInfo* list = info();
    if (list == nullptr) {
        Control::paintBkColor(painter);
        return;
    }
    std::uint32_t colour = list->bkColor;
    if (!isEnabled()) colour = list->disabledBkColor;
    else if (selected_) colour = list->selectedBkColor;
    else if (hot_) colour = list->hotBkColor;
    else if (list->alternateBk && index_ % 2 != 0) colour = 0;
    FillSolid(painter, pos(), colour);
    // The item's own background colour, when it has one, goes above the list's.
    Control::paintBkColor(painter);
}

void ListItem::paintBkImage(Painter& painter) {
    const ListInfo* list = info();
    if (list != nullptr) {
        const std::u16string* image = &list->bkImage;
        if (!isEnabled()) image = &list->disabledImage;
        else if (selected_) image = &list->selectedImage;
        else if (hot_) image = &list->hotImage;
        else if (list->alternateBk && index_ % 2 != 0) image = nullptr;
        if (image != nullptr && !image->empty()) drawImage(painter, *image);
    }
    Control::paintBkImage(painter);
}

void ListItem::paintText(Painter& painter) {
    const ListInfo* list = info();
    if (list == nullptr || text().empty()) return;
    const Rect box = pos().shrunk(list->textPadding);
    if (box.isEmpty()) return;
    std::uint32_t colour = list->textColor;
    if (!isEnabled()) colour = list->disabledTextColor;
    else if (selected_) colour = list->selectedTextColor;
    else if (hot_) colour = list->hotTextColor;

    const FontDefinition& font =
        (window() != nullptr ? window()->fonts() : FontList::Empty()).definition(list->font);
    // A list item's text is always one line; the style places it and may end it in an ellipsis.
    constexpr unsigned kPlacement = kTextHCenter | kTextRight | kTextVCenter | kTextBottom | kTextEndEllipsis;
    painter.drawText(box, text(), font, colour,
                     kTextSingleLine | (list->textStyle & kPlacement));
}

void ListItem::paintBorder(Painter& painter) {
    const ListInfo* list = info();
    // The line colour draws a separator along the item's bottom edge.
    if (list != nullptr && list->lineColor != 0) {
        FillSolid(painter, Rect{pos().x, pos().endY() - 1, pos().width, 1}, list->lineColor);
    }
    Control::paintBorder(painter);
}

void ListItem::onMouseEnter(Event&) {
    hot_ = true;
    invalidate();
}

void ListItem::onMouseLeave(Event&) {
    hot_ = false;
    invalidate();
}

void ListItem::onButtonDown(Event&) {
    if (owner_ != nullptr) owner_->selectItem(index_, true);
}

void ListItem::onWheel(Event& event) {
    if (owner_ != nullptr) owner_->doOwnerEvent(event);
    else Control::onWheel(event);
}

}  // namespace tarvik::kit
