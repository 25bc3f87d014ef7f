#pragma once

#include <ostream>

#include "kit/geometry.h"

// Readable failures for the kit's geometry: GoogleTest finds these by argument-dependent lookup.
namespace tarvik::kit {

inline void PrintTo(const Point& p, std::ostream* out) { *out << '(' << p.x << ", " << p.y << ')'; }

inline void PrintTo(const Size& s, std::ostream* out) { *out << s.width << " x " << s.height; }

inline void PrintTo(const Rect& r, std::ostream* out) {
    *out << r.width << " x " << r.height << " at (" << r.x << ", " << r.y << ')';
}

inline void PrintTo(const Edges& e, std::ostream* out) {
    *out << "edges " << e.left << ',' << e.top << ',' << e.right << ',' << e.bottom;
}

}  // namespace tarvik::kit
