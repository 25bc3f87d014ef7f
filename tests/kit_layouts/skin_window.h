#pragma once

// A window of the skin archive's layouts as the program builds them, with the one custom control
// the progress dialog's layout names, for the tests that check the real layouts on a back end.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "kit/layout_window.h"
#include "kit/progress.h"
#include "kit/strings.h"
#include "skin/skin_resource.h"

namespace tarvik::kit::layout_checks {

class SkinWindow : public LayoutWindow {
public:
    SkinWindow(std::u16string layout, ResourceKind kind) : layout_(std::move(layout)), kind_(kind) {}
    std::u16string layoutFile() const override { return layout_; }
    ResourceKind resourceKind() const override { return kind_; }
    int archiveResourceId() const override { return kSkinArchiveResourceId; }
    std::unique_ptr<Control> createControl(std::u16string_view element) override {
        if (EqualsIgnoringAsciiCase(element, u"MyProgress")) return std::make_unique<Progress>();
        return nullptr;
    }

private:
    std::u16string layout_;
    ResourceKind kind_;
};

}  // namespace tarvik::kit::layout_checks
