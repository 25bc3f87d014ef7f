#pragma once

#include <cstdint>

// A control that wants to see the window's messages before the window hands them to the
// controls (a rich edit takes its keyboard input this way). It sets `handled` when it has dealt
// with a message; the window then stops there and returns the result.
namespace tarvik::kit {

class MessageFilter {
public:
    virtual ~MessageFilter() = default;
    virtual std::intptr_t messageFilter(std::uint32_t message, std::uintptr_t wParam,
                                        std::intptr_t lParam, bool& handled) = 0;
};

}  // namespace tarvik::kit
