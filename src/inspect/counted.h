#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace tarvik::inspect {

// "1 byte", "64 bytes": a count with its unit, for notes and headings.
inline std::string Counted(std::size_t n, const char* unit) {
    char text[48];
    std::snprintf(text, sizeof text, "%zu %s%s", n, unit, n == 1 ? "" : "s");
    return text;
}

}  // namespace tarvik::inspect
