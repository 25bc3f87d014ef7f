#pragma once

#include <QString>
#include <cstdint>

// A control tells its window that something happened ("click", "itemselect", ...). Delivered
// synchronously to the window's notification hook.
namespace tarvik::kit {

class Control;

struct Notification {
    QString type;
    Control* sender = nullptr;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

}  // namespace tarvik::kit
