#pragma once

#include "kit/container.h"

// Stacks its visible children from top to bottom (see layoutChildren for the rule).
namespace tarvik::kit {

class VerticalLayout : public Container {
public:
    QString className() const override;
    void* getInterface(QStringView name) override;

protected:
    void layoutChildren(const QRect& inner) override;
};

}  // namespace tarvik::kit
