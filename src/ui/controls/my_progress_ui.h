#pragma once

#include <cstdint>

#include "kit/progress.h"

namespace tarvik {

// The upgrade dialog's progress bar: the kit's progress control whose filled part is a plain
// colour rectangle inset by margins, drawn in place of the kit's foreground picture. The
// background colour and picture, the text and the border are painted as for any control.
//
// Attributes beyond the progress control's (names compared exactly):
//   "progresscolor", "bkcolor1"  the fill colour, "#AARRGGBB"; "bkcolor" still sets the background
//   "margins"                    "left,top,right,bottom" in pixels
//
// Main thread only, like every control.
class CMyProgressUI : public kit::Progress {
  public:
    std::u16string className() const override;
    void* getInterface(std::u16string_view name) override;
    bool setAttribute(std::u16string_view name, std::u16string_view value) override;

    std::uint32_t progressColor() const { return progressColor_; }
    void setProgressColor(std::uint32_t argb);
    const kit::Edges& margins() const { return margins_; }
    // Takes effect at the next repaint; it asks for none itself.
    void setMargins(const kit::Edges& margins) { margins_ = margins; }

  protected:
    // Repairs the range (and keeps the repaired values), then fills the covered part of the
    // inset box with the progress colour: from the left, or from the bottom for a vertical bar.
    void paintStatus(kit::Painter& painter) override;

  private:
    kit::Edges margins_;
    std::uint32_t progressColor_ = 0;
};

}  // namespace tarvik
