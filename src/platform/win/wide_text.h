#pragma once

#include <string>
#include <string_view>

// The system's own logic speaks UTF-8; the Windows API speaks UTF-16. Conversions at the edge.
namespace tarvik {

// UTF-8 to UTF-16. Text that is not valid UTF-8 gives an empty string, so that a damaged path
// names nothing rather than some other file.
std::wstring Widen(std::string_view text);

// UTF-16 to UTF-8. An unpaired surrogate gives an empty string.
std::string Narrow(std::wstring_view text);

}  // namespace tarvik
