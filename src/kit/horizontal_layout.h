#pragma once

#include "kit/container.h"

// Places its visible children from left to right (see layoutChildren for the rule).
namespace tarvik::kit {

class HorizontalLayout : public Container {
public:
    std::u16string className() const override;
    void* getInterface(std::u16string_view name) override;

protected:
    void layoutChildren(const Rect& inner) override;
};

}  // namespace tarvik::kit
