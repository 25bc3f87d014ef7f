#pragma once

#include "kit/event.h"
#include "kit/list_info.h"

// The two sides of a list: the owner that keeps the selection and the list-information record,
// and the items it holds. A control takes part as an item by answering the interface name
// "ListItem" with its ListElement facet; a list answers "IListOwner" with its ListOwner facet.
//
// Main thread only.
namespace tarvik::kit {

class ListOwner {
public:
    virtual ~ListOwner() = default;
    // The record the items paint from; never null.
    virtual ListInfo* listInfo() = 0;
    // The selected item's index, -1 when none is selected.
    virtual int currentSelection() const = 0;
    // Selects the item at `index` (a negative index selects none); false when nothing could be
    // selected there.
    virtual bool selectItem(int index, bool takeFocus) = 0;
    // The owner's event hook: items hand it the events they pass on.
    virtual void doOwnerEvent(Event& event) = 0;
};

class ListElement {
public:
    virtual ~ListElement() = default;
    virtual ListOwner* owner() const = 0;
    virtual void setOwner(ListOwner* owner) = 0;
    // The item's position among its owner's children.
    virtual int index() const = 0;
    virtual void setIndex(int index) = 0;
    virtual bool isSelected() const = 0;
    // Changes the selected state; false when the item refuses the change.
    virtual bool select(bool selected) = 0;
};

}  // namespace tarvik::kit
