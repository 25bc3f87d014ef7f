#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/event.h"
#include "kit/geometry.h"
#include "kit/painter.h"

// The base of every control: a windowless box inside a layout window that the kit lays out,
// paints and hands events to.
//
// A control class registers its element name (control_registry.h) and keeps its attributes in
// one table (attribute_table.h); its attribute hook hands names it does not know to its base.
// Events arrive through one dispatcher, the event hook doEvent(), which drops input for a disabled
// control and calls the small protected hooks. Painting happens only in paint(), clipped to the
// control, in fixed steps: background colour, background picture, status, text, border.
// Changes ask for a repaint (invalidate) or a new layout pass (needLayout); the window
// coalesces both.
//
// Main thread only.
namespace tarvik::kit {

class LayoutWindow;

class Control {
public:
    Control() = default;
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // ---- What the control is.
    virtual std::u16string className() const;
    // The control, or a facet of it, when it answers to `name` ("Control", "Label", ...);
    // nullptr otherwise.
    virtual void* getInterface(std::u16string_view name);
    template <class T>
    T* interfaceAs(std::u16string_view name) {
        return static_cast<T*>(getInterface(name));
    }

    // ---- Attribute hook: applies one layout attribute; false when no class in the chain knows
    // the name.
    virtual bool setAttribute(std::u16string_view name, std::u16string_view value);
    // Applies a list of name="value" pairs in order.
    void applyAttributeList(std::u16string_view list);

    // ---- Event hook.
    virtual void doEvent(Event& event);

    // ---- Layout. The size the control asks of its container when `available` is there to share;
    // a width or height of 0 asks for a share of what is left.
    virtual Size estimateSize(Size available) const;
    virtual void setPos(const Rect& rect);
    const Rect& pos() const { return pos_; }

    // ---- Painting, clipped to the control and to `dirty`.
    virtual void paint(Painter& painter, const Rect& dirty);
    // Adds the pictures (as layout descriptions) that the control's next paint draws, so that its
    // window can have them decoded before it is first shown.
    virtual void listPaintedPictures(std::vector<std::u16string>& pictures) const;

    // ---- The tree.
    Control* parent() const { return parent_; }
    LayoutWindow* window() const { return window_; }
    // Joins the control (and what it holds) to a window under `parent`.
    virtual void attach(LayoutWindow* window, Control* parent);
    // This control or one inside it with the name; nullptr when none.
    virtual Control* findControl(std::u16string_view name);
    // The topmost visible control at `point` that takes mouse input; nullptr when none.
    virtual Control* findControlAt(Point point);
    // Whether a press on this control inside the caption band acts on the control instead of
    // moving the window.
    virtual bool takesCaptionPress() const { return false; }

    // ---- State.
    const std::u16string& name() const { return name_; }
    void setName(const std::u16string& name) { name_ = name; }
    const std::u16string& text() const { return text_; }
    virtual void setText(const std::u16string& text);
    // What assistive technology calls the control (accessibility.h); empty: its text.
    const std::u16string& accessibleName() const { return accessibleName_; }
    void setAccessibleName(const std::u16string& name);

    int fixedWidth() const { return fixedWidth_; }
    int fixedHeight() const { return fixedHeight_; }
    void setFixedWidth(int width);
    void setFixedHeight(int height);

    bool isVisible() const { return visible_; }
    virtual void setVisible(bool visible);
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isMouseEnabled() const { return mouseEnabled_; }
    void setMouseEnabled(bool enabled) { mouseEnabled_ = enabled; }

    std::uint32_t bkColor() const { return bkColor_; }
    void setBkColor(std::uint32_t argb);
    const std::u16string& bkImage() const { return bkImage_; }
    void setBkImage(const std::u16string& description);
    std::uint32_t borderColor() const { return borderColor_; }
    void setBorderColor(std::uint32_t argb);
    int borderSize() const { return borderSize_; }
    void setBorderSize(int size);

    // ---- Services of the window (harmless no-ops while the control belongs to none).
    void invalidate();
    void needLayout();
    bool hasFocus() const;
    void setFocus();
    // Starts (or restarts) timer `id` of this control; it ticks as Timer events to doEvent().
    bool setTimer(std::uintptr_t id, std::uint32_t periodMs);
    bool killTimer(std::uintptr_t id);
    // Sends a notification from this control to its window's notification hook, synchronously.
    void sendNotify(const std::u16string& type, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);

protected:
    // Painting steps, in the order paint() calls them.
    virtual void paintBkColor(Painter& painter);
    virtual void paintBkImage(Painter& painter);
    virtual void paintStatus(Painter& painter);
    virtual void paintText(Painter& painter);
    virtual void paintBorder(Painter& painter);
    // Draws a picture description into `dest`; false when it names no picture the skin has.
    bool drawImage(Painter& painter, std::u16string_view description, const Rect& dest);
    bool drawImage(Painter& painter, std::u16string_view description) {
        return drawImage(painter, description, pos_);
    }

    // Event hooks doEvent() calls. The defaults do nothing, except that a wheel event goes on
    // to the parent, so that the nearest scrolling container gets it.
    virtual void onMouseEnter(Event&) {}
    virtual void onMouseLeave(Event&) {}
    virtual void onMouseMove(Event&) {}
    virtual void onButtonDown(Event&) {}
    virtual void onButtonUp(Event&) {}
    virtual void onDoubleClick(Event&) {}
    virtual void onRightButtonDown(Event&) {}
    virtual void onRightButtonUp(Event&) {}
    virtual void onContextMenu(Event&) {}
    virtual void onWheel(Event& event);
    virtual void onKeyDown(Event&) {}
    virtual void onKeyUp(Event&) {}
    virtual void onChar(Event&) {}
    virtual void onFocusChanged(bool /*focused*/) {}
    virtual void onTimer(std::uintptr_t /*id*/) {}
    // Called when the control has joined a window.
    virtual void onAttached() {}

private:
    LayoutWindow* window_ = nullptr;
    Control* parent_ = nullptr;
    Rect pos_;
    std::u16string name_;
    std::u16string text_;
    std::u16string accessibleName_;
    int fixedWidth_ = 0;
    int fixedHeight_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    bool mouseEnabled_ = true;
    std::uint32_t bkColor_ = 0;
    std::u16string bkImage_;
    std::uint32_t borderColor_ = 0;
    int borderSize_ = 0;
};

// Sizes beyond this come only from damaged layouts; they are held here so that layout
// arithmetic stays far from overflow.
inline constexpr int kMaxExtent = 1 << 20;

}  // namespace tarvik::kit
