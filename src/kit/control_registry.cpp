/*
 * Maps lower-cased element names to maker functions, filled by registrations and read by lookups.
 */
#include "kit/control_registry.h"

#include <string>
#include <unordered_map>

#include "kit/control.h"
#include "kit/strings.h"

namespace tarvik::kit {
namespace {

// By the element name in lower case.
std::unordered_map<std::u16string, ControlMaker>& makers() {
    // Built on first use, so a registration from another file's static initialiser finds the table
    // ready.
    static std::unordered_map<std::u16string, ControlMaker> table;
    return table;
}

}  // namespace

bool RegisterControlElement(std::u16string_view element, ControlMaker maker) {
    // A second registration of a name replaces the first.
    makers().insert_or_assign(ToLowerAscii(element), maker);
    return true;
}

std::unique_ptr<Control> CreateKitControl(std::u16string_view element) {
    const auto it = makers().find(ToLowerAscii(element));
    if (it == makers().end()) return nullptr;
    return it->second();
}

}  // namespace tarvik::kit
