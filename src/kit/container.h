#pragma once

#include <memory>
#include <vector>

#include "kit/control.h"

// A control that holds other controls. It owns its children, keeps an inner margin (inset) and
// a gap between children (childpadding), and lays its visible children out inside the inset
// whenever it is placed. The plain container gives every child the whole inner area; the layout
// classes replace layoutChildren().
namespace tarvik::kit {

class Container : public Control {
public:
    std::u16string className() const override;
    void* getInterface(std::u16string_view name) override;
    bool setAttribute(std::u16string_view name, std::u16string_view value) override;

    // ---- Container operations. Indexes are positions among all children, hidden ones included.
    // Adding fails (false) for a null control or an index past the end; removing fails for a
    // control that is not a child or an index out of range. Removing destroys the child.
    virtual bool add(std::unique_ptr<Control> control);
    virtual bool addAt(std::unique_ptr<Control> control, int index);
    virtual bool remove(Control* control);
    virtual bool removeAt(int index);
    virtual void removeAll();

    int count() const { return static_cast<int>(children_.size()); }
    Control* itemAt(int index) const;
    int indexOf(const Control* control) const;

    const Edges& inset() const { return inset_; }
    void setInset(const Edges& inset);
    int childPadding() const { return childPadding_; }
    void setChildPadding(int padding);

    void setPos(const Rect& rect) override;
    void paint(Painter& painter, const Rect& dirty) override;
    void listPaintedPictures(std::vector<std::u16string>& pictures) const override;
    void attach(LayoutWindow* window, Control* parent) override;
    Control* findControl(std::u16string_view name) override;
    Control* findControlAt(Point point) override;

protected:
    // The area inside the inset.
    Rect innerRect() const { return pos().shrunk(inset_); }
    // Places the visible children inside `inner`.
    virtual void layoutChildren(const Rect& inner);
    // Paints the children (and whatever else the container shows above its own steps).
    virtual void paintChildren(Painter& painter, const Rect& dirty);

    const std::vector<std::unique_ptr<Control>>& children() const { return children_; }

private:
    std::vector<std::unique_ptr<Control>> children_;
    Edges inset_;
    int childPadding_ = 0;
};

}  // namespace tarvik::kit
