#pragma once

#include "kit/control.h"

// A vertical scroll bar owned by a scrolling container: a background, optional up and down
// buttons, and a thumb whose length shows how much of the content is in view, with the rail
// picture centred on it. Each part has a picture for its normal, hot, pushed and disabled state.
// Dragging the thumb, pressing the rail beside it or pressing a button scrolls the owner.
namespace tarvik::kit {

// What the scroll bar moves.
class ScrollOwner {
public:
    virtual ~ScrollOwner() = default;
    virtual void scrollTo(int position) = 0;
};

class ScrollBar : public Control {
public:
    ScrollBar();

    std::u16string className() const override;
    void* getInterface(std::u16string_view name) override;
    bool setAttribute(std::u16string_view name, std::u16string_view value) override;
    void setPos(const Rect& rect) override;
    bool takesCaptionPress() const override { return true; }

    void setOwner(ScrollOwner* owner) { owner_ = owner; }
    int range() const { return range_; }
    void setRange(int range);
    int scrollPos() const { return scrollPos_; }
    void setScrollPos(int position);
    int lineSize() const { return lineSize_; }
    void setLineSize(int size);
    bool showsButton1() const { return showButton1_; }
    bool showsButton2() const { return showButton2_; }

    const Rect& thumbRect() const { return thumb_; }

protected:
    void paintBkImage(Painter& painter) override;
    void paintStatus(Painter& painter) override;
    void onButtonDown(Event& event) override;
    void onDoubleClick(Event& event) override { onButtonDown(event); }
    void onButtonUp(Event& event) override;
    void onMouseMove(Event& event) override;
    void onMouseLeave(Event& event) override;

private:
    enum Part { Background, Button1, Button2, Thumb, Rail, PartCount };
    enum State { Normal, Hot, Pushed, Disabled, StateCount };

    void layoutParts();
    void scrollBy(int delta);
    void drawPart(Painter& painter, Part part, const Rect& dest, bool hot, bool pushed);
    Part partAt(Point point) const;

    ScrollOwner* owner_ = nullptr;
    int range_ = 0;
    int scrollPos_ = 0;
    int lineSize_ = 8;
    bool showButton1_ = true;
    bool showButton2_ = true;
    std::u16string images_[PartCount][StateCount];

    Rect button1_, button2_, track_, thumb_;
    Part hotPart_ = Background;
    Part pushedPart_ = Background;
    int dragOffset_ = 0;  // pointer's distance from the thumb's top while it is dragged
};

}  // namespace tarvik::kit
