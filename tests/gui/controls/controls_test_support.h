#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "geometry_printing.h"
#include "kit_test_support.h"

// A test window whose control factory is the main window's, so that layouts name the program's
// controls as the product's layouts would.
namespace tarvik::test {

struct SeenNotification {
    std::u16string type;
    kit::Control* sender = nullptr;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

class FactoryWindow : public kit::test::TestWindow {
public:
    explicit FactoryWindow(const std::string& xml);

    void notify(kit::Notification& notification) override;

    std::vector<SeenNotification> seen;  // every notification, with its parameters
};

// The main window's control factory, without a main window on screen.
std::unique_ptr<kit::Control> MainWindowFactory(std::u16string_view element);

}  // namespace tarvik::test
