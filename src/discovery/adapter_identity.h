#pragma once

#include <string_view>

namespace tarvik {

// The adapter's USB identity (vendor 0x0E3A, product 0xB370) as it appears in an upper-cased
// interface path.
inline constexpr std::string_view kAdapterIdentity = "VID_0E3A&PID_B370";

inline bool ContainsAdapterIdentity(std::string_view upperCasedPath) {
    return upperCasedPath.find(kAdapterIdentity) != std::string_view::npos;
}

}  // namespace tarvik
