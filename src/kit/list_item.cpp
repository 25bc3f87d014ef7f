#include "kit/list_item.h"

#include <QFontMetrics>

#include "kit/control_registry.h"
#include "kit/drawing.h"
#include "kit/layout_window.h"

namespace tarvik::kit {
namespace {

[[maybe_unused]] const bool registered =
    RegisterControlElement(u"ListItem", []() -> std::unique_ptr<Control> {
        return std::make_unique<ListItem>();
    });

// The Qt flags for a text style of classic drawing flags.
int QtTextFlags(std::uint32_t style) {
    int flags = Qt::TextSingleLine;
    if (style & kDtRight) flags |= Qt::AlignRight;
    else if (style & kDtCenter) flags |= Qt::AlignHCenter;
    else flags |= Qt::AlignLeft;
    if (style & kDtBottom) flags |= Qt::AlignBottom;
    else if (style & kDtVCenter) flags |= Qt::AlignVCenter;
    else flags |= Qt::AlignTop;
    return flags;
}

}  // namespace

QString ListItem::className() const { return QStringLiteral("ListItem"); }

void* ListItem::getInterface(QStringView name) {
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

void ListItem::paintBkColor(QPainter& painter) {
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

void ListItem::paintBkImage(QPainter& painter) {
    const ListInfo* list = info();
    if (list != nullptr) {
        const QString* image = &list->bkImage;
        if (!isEnabled()) image = &list->disabledImage;
        else if (selected_) image = &list->selectedImage;
        else if (hot_) image = &list->hotImage;
        else if (list->alternateBk && index_ % 2 != 0) image = nullptr;
        if (image != nullptr && !image->isEmpty()) drawImage(painter, *image);
    }
    Control::paintBkImage(painter);
}

void ListItem::paintText(QPainter& painter) {
    const ListInfo* list = info();
    if (list == nullptr || text().isEmpty()) return;
    const QRect box = pos().marginsRemoved(list->textPadding);
    if (box.isEmpty()) return;
    std::uint32_t colour = list->textColor;
    if (!isEnabled()) colour = list->disabledTextColor;
    else if (selected_) colour = list->selectedTextColor;
    else if (hot_) colour = list->hotTextColor;

    const QFont font = window() != nullptr ? window()->fonts().font(list->font) : QFont();
    QString shown = text();
    if (list->textStyle & kDtEndEllipsis) {
        shown = QFontMetrics(font).elidedText(shown, Qt::ElideRight, box.width());
    }
    painter.setFont(font);
    painter.setPen(TextColour(colour));
    painter.drawText(box, QtTextFlags(list->textStyle), shown);
}

void ListItem::paintBorder(QPainter& painter) {
    const ListInfo* list = info();
    // The line colour draws a separator along the item's bottom edge.
    if (list != nullptr && list->lineColor != 0) {
        FillSolid(painter, QRect(pos().left(), pos().bottom(), pos().width(), 1), list->lineColor);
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
