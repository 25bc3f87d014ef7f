#pragma once

#include "kit/control.h"
#include "kit/list_owner.h"

// One item of a list: a box with a line of text that paints itself from its owner's
// list-information record. Its state picks the colours: disabled first, then selected, then hot
// (pointer over it), then normal. With the record's alternate background on, items at odd
// positions leave out the normal background so that the rows alternate. A press selects the
// item through its owner, which reports the change; the wheel goes to the owner's event hook.
//
// Without an owner it paints as a plain control.
namespace tarvik::kit {

class ListItem : public Control, public ListElement {
public:
    std::u16string className() const override;
    // "ListItem" gives the ListElement facet.
    void* getInterface(std::u16string_view name) override;

    ListOwner* owner() const override { return owner_; }
    void setOwner(ListOwner* owner) override;
    int index() const override { return index_; }
    void setIndex(int index) override { index_ = index; }
    bool isSelected() const override { return selected_; }
    bool select(bool selected) override;
    bool isHot() const { return hot_; }

protected:
    void paintBkColor(Painter& painter) override;
    void paintBkImage(Painter& painter) override;
    void paintText(Painter& painter) override;
    void paintBorder(Painter& painter) override;

    void onMouseEnter(Event& event) override;
    void onMouseLeave(Event& event) override;
    void onButtonDown(Event& event) override;
    void onWheel(Event& event) override;

private:
    const ListInfo* info() const { return owner_ != nullptr ? owner_->listInfo() : nullptr; }

    ListOwner* owner_ = nullptr;
    int index_ = -1;
    bool selected_ = false;
    bool hot_ = false;
};

}  // namespace tarvik::kit
