#pragma once

#include "kit/label.h"

// A clickable box: a state picture over the background (normal, pointer over, pressed,
// disabled) and a one-line caption centred both ways. Releasing the mouse over the button it was
// pressed on, or Space or Enter while it has the focus, sends "click" to the window. While it has
// the focus, and the window shows focus cues (after Tab), it shows a ring around its box.
namespace tarvik::kit {

class Button : public Label {
public:
    Button();

    std::u16string className() const override;
    void* getInterface(std::u16string_view name) override;
    bool setAttribute(std::u16string_view name, std::u16string_view value) override;
    // A button asks only for its fixed size.
    Size estimateSize(Size available) const override;
    bool takesCaptionPress() const override { return true; }
    void listPaintedPictures(std::vector<std::u16string>& pictures) const override;

    // Sends "click" unless the button is disabled; returns whether it did.
    virtual bool activate();

    void setNormalImage(const std::u16string& description);
    void setHotImage(const std::u16string& description);
    void setPushedImage(const std::u16string& description);
    void setDisabledImage(const std::u16string& description);

    bool isHot() const { return hot_; }
    bool isPushed() const { return pushed_; }

protected:
    void paintStatus(Painter& painter) override;
    void paintBorder(Painter& painter) override;
    void onFocusChanged(bool focused) override;
    void onMouseEnter(Event& event) override;
    void onMouseLeave(Event& event) override;
    void onMouseMove(Event& event) override;
    void onButtonDown(Event& event) override;
    void onDoubleClick(Event& event) override;
    void onButtonUp(Event& event) override;
    void onKeyDown(Event& event) override;

private:
    std::u16string normalImage_, hotImage_, pushedImage_, disabledImage_;
    bool hot_ = false;
    bool captured_ = false;  // the mouse button went down on this button and is still held
    bool pushed_ = false;    // ... and the pointer is over it
};

}  // namespace tarvik::kit
