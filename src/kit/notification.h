#pragma once

#include <cstdint>
#include <string>

// A control tells its window that something happened ("click", "itemselect", ...). Delivered
// synchronously to the window's notification hook.
namespace tarvik::kit {

class Control;

struct Notification {
    std::u16string type;
    Control* sender = nullptr;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

}  // namespace tarvik::kit
