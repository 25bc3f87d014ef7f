#pragma once

#include <cstdint>
#include <memory>

#include "kit/list_owner.h"
#include "kit/tile_layout.h"

namespace tarvik {

// A tile grid that acts as a single-selection list: its children are laid out as tiles, and
// those that answer "ListItem" are told their owner and position, are selected one at a time and
// paint from the list's information record. The wheel scrolls smoothly: each notch starts a run
// of timer ticks whose steps shrink quadratically, and a notch during a run carries its speed.
//
// Main thread only.
class CListCtrlUI : public kit::TileLayout, public kit::ListOwner {
public:
    // The smooth-scroll timer's id and period; a tick never comes early (kit::Timer).
    static constexpr std::uintptr_t kScrollTimer = 10;
    static constexpr std::uint32_t kScrollPeriodMs = 50;

    CListCtrlUI();

    std::u16string className() const override;
    // "ListCtrlUI" gives the control, "IListOwner" its ListOwner facet.
    void* getInterface(std::u16string_view name) override;
    bool setAttribute(std::u16string_view name, std::u16string_view value) override;
    void doEvent(kit::Event& event) override;

    // Container operations that keep the items' owner and index and the selection in step.
    bool add(std::unique_ptr<kit::Control> control) override;
    bool addAt(std::unique_ptr<kit::Control> control, int index) override;
    bool remove(kit::Control* control) override;
    bool removeAt(int index) override;
    void removeAll() override;

    // The list-owner facet.
    kit::ListInfo* listInfo() override { return &info_; }
    int currentSelection() const override { return selection_; }
    bool selectItem(int index, bool takeFocus) override;
    void doOwnerEvent(kit::Event& event) override { doEvent(event); }

    // The smooth-scroll state: pixels per tick at full speed, the run's length in ticks and the
    // ticks left of it; all 0 at rest.
    int scrollDelta() const { return scrollDelta_; }
    std::uint32_t stepCount() const { return stepCount_; }
    std::uint32_t stepsLeft() const { return stepsLeft_; }

private:
    // The item facet of the child at `index`, or nullptr when there is none or it is no item.
    kit::ListElement* itemFacetAt(int index) const;
    // Tells every item from `from` onward its position.
    void renumberFrom(int from);
    // The speed still left of the current run.
    int carriedSpeed() const;
    void onScrollTick();
    void onWheelNotch(std::uintptr_t direction);

    kit::ListInfo info_;
    int selection_ = -1;
    int scrollDelta_ = 0;
    std::uint32_t stepCount_ = 0;
    std::uint32_t stepsLeft_ = 0;
};

}  // namespace tarvik
