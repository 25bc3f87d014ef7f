#include "kit/text.h"

#include <QFontMetrics>
#include <algorithm>

#include "kit/control_registry.h"
#include "kit/qt_painter.h"

namespace tarvik::kit {
namespace {

[[maybe_unused]] const bool registered =
    RegisterControlElement(u"Text", []() -> std::unique_ptr<Control> {
        return std::make_unique<Text>();
    });

}  // namespace

Text::Text() { setTextPadding(QMargins(2, 0, 2, 0)); }

QString Text::className() const { return QStringLiteral("Text"); }

void* Text::getInterface(QStringView name) {
    return name == u"Text" ? this : Label::getInterface(name);
}

unsigned Text::textFlags() const { return kTextTop | kTextWordWrap | AlignFlags(align()); }

QSize Text::estimateSize(QSize available) const {
    QSize size = Control::estimateSize(available);
    if (size.height() > 0) return size;
    const int width = size.width() > 0 ? size.width() : available.width();
    const QMargins& pad = textPadding();
    const int wrapWidth = std::max(width - pad.left() - pad.right(), 1);
    int textHeight = 0;
    if (!text().isEmpty()) {
        textHeight = QFontMetrics(currentFont())
                         .boundingRect(QRect(0, 0, wrapWidth, kMaxExtent), QtTextFlags(textFlags()), text())
                         .height();
    }
    size.setHeight(std::max(textHeight + pad.top() + pad.bottom(), 0));
    return size;
}

void Text::setText(const QString& text) {
    Label::setText(text);
    // Its wrapped height may have changed.
    if (fixedHeight() == 0) needLayout();
}

}  // namespace tarvik::kit
