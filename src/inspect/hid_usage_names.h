#pragma once

#include <cstdint>
#include <string>

// Names of HID usage pages and of the usages on the common pages, as the HID Usage Tables give
// them. Each returns an empty string for what it does not know, so that the caller shows the
// number instead of a guess.
namespace tarvik::inspect {

std::string UsagePageName(std::uint16_t page);

// The usage `id` on `page`: Generic Desktop, Keyboard/Keypad, LED, Button, Ordinal, Simulation
// Controls, Game Controls and the commonest of Consumer.
std::string UsageName(std::uint16_t page, std::uint16_t id);

}  // namespace tarvik::inspect
