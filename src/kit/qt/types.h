#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <string>
#include <string_view>

#include "kit/geometry.h"

// Conversions between the kit core's plain geometry and text and Qt's, for the Qt back end.
namespace tarvik::kit {

inline Point ToPoint(const QPoint& p) { return Point{p.x(), p.y()}; }
inline QPoint ToQPoint(const Point& p) { return QPoint(p.x, p.y); }
inline Size ToSize(const QSize& s) { return Size{s.width(), s.height()}; }
inline QSize ToQSize(const Size& s) { return QSize(s.width, s.height); }
inline Rect ToRect(const QRect& r) { return Rect{r.x(), r.y(), r.width(), r.height()}; }
inline QRect ToQRect(const Rect& r) { return QRect(r.x, r.y, r.width, r.height); }
inline Edges ToEdges(const QMargins& m) { return Edges{m.left(), m.top(), m.right(), m.bottom()}; }
inline QMargins ToQMargins(const Edges& e) { return QMargins(e.left, e.top, e.right, e.bottom); }

// The same UTF-16 code units, without a copy (the view lives as long as the QString is unchanged).
inline std::u16string_view ToView(const QString& s) {
    return std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()),
                               static_cast<std::size_t>(s.size()));
}
inline std::u16string ToU16String(const QString& s) { return std::u16string(ToView(s)); }
inline QString ToQString(std::u16string_view s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace tarvik::kit
