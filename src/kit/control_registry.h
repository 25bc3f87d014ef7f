#pragma once

#include <memory>
#include <string_view>

// The element names the kit itself builds. Each control class registers its own name from its own
// file; the layout builder asks here before it asks the window's control factory.
namespace tarvik::kit {

class Control;

using ControlMaker = std::unique_ptr<Control> (*)();

// Registers `element` (compared without regard to ASCII letter case: element names are ASCII).
// Returns true so that a file can register from the initialiser of a constant.
bool RegisterControlElement(std::u16string_view element, ControlMaker maker);

// A new control for the element, or nullptr when the kit does not know the name.
std::unique_ptr<Control> CreateKitControl(std::u16string_view element);

}  // namespace tarvik::kit
