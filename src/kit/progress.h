#pragma once

#include "kit/label.h"

// A progress bar: a range (min, max), a value and a direction. Painting keeps the control's
// steps: background colour and picture, then the status step (the filled part), then text and
// border. The base fills the part of `foreimage` that the value covers, from the left (or from
// the bottom); a subclass replaces paintStatus() to draw the filled part its own way.
//
// Values are stored as given, without a range check; painting makes sense of them.
namespace tarvik::kit {

class Progress : public Label {
public:
    Progress();

    std::u16string className() const override;
    void* getInterface(std::u16string_view name) override;
    bool setAttribute(std::u16string_view name, std::u16string_view value) override;
    Size estimateSize(Size available) const override;

    int minimum() const { return min_; }
    int maximum() const { return max_; }
    int value() const { return value_; }
    bool isHorizontal() const { return horizontal_; }
    const std::u16string& foreImage() const { return foreImage_; }

    void setMinimum(int min);
    void setMaximum(int max);
    void setValue(int value);
    void setHorizontal(bool horizontal);
    void setForeImage(const std::u16string& description);

protected:
    void paintStatus(Painter& painter) override;

private:
    int min_ = 0;
    int max_ = 100;
    int value_ = 0;
    bool horizontal_ = true;
    std::u16string foreImage_;
};

}  // namespace tarvik::kit
