#pragma once

#include "kit/container.h"

// Stacks its visible children from top to bottom (see layoutChildren for the rule).
namespace tarvik::kit {

class VerticalLayout : public Container {
public:
    std::u16string className() const override;
    void* getInterface(std::u16string_view name) override;

protected:
    void layoutChildren(const Rect& inner) override;
};

}  // namespace tarvik::kit
