#pragma once

#include "kit/container.h"

// Places its visible children from left to right (see layoutChildren for the rule).
namespace tarvik::kit {

class HorizontalLayout : public Container {
public:
    QString className() const override;
    void* getInterface(QStringView name) override;

protected:
    void layoutChildren(const QRect& inner) override;
};

}  // namespace tarvik::kit
