#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

// The attributes one control class knows, each with the setter that applies it. Every class keeps
// one table in its own file; its attribute hook looks there first and hands every other name to
// its base class. Names are compared exactly (case-sensitively).
namespace tarvik::kit {

template <class C>
class AttributeTable {
public:
    using Setter = void (*)(C&, std::u16string_view value);

    AttributeTable(std::initializer_list<std::pair<const char16_t*, Setter>> entries)
        : entries_(entries) {}

    // Applies the attribute if the table knows it; returns whether it did.
    bool apply(C& control, std::u16string_view name, std::u16string_view value) const {
        for (const auto& [known, setter] : entries_) {
            if (name == std::u16string_view(known)) {
                setter(control, value);
                return true;
            }
        }
        return false;
    }

private:
    std::vector<std::pair<const char16_t*, Setter>> entries_;
};

}  // namespace tarvik::kit
