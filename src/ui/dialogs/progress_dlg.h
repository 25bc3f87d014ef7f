#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kit/layout_window.h"
#include "kit/progress.h"

namespace tarvik {

// What the progress dialog is shown for; it picks the title. The tool itself only upgrades the
// firmware.
inline constexpr int kProgressSaveConfiguration = 1;
inline constexpr int kProgressRestoreConfiguration = 2;
inline constexpr int kProgressUpgradeFirmware = 3;
inline constexpr int kProgressRestoreFirmwareAndConfiguration = 4;

// The modal dialog that follows the link worker's erase-and-write job: a title chosen by the
// mode, a fixed warning and a progress bar. It ends itself with 6 (kIdYes) once the job reports
// 100 percent and with 7 (kIdNo) when the job reports a failure, and in no other way: the job
// cannot be stopped, so neither Escape nor a close by the system ends the dialog while the
// adapter is being written (ending it then would report a failure in the middle of the write).
//
// Set the mode before create(): the dialog fills in its title and text while its window is set
// up. One object serves one run; it belongs to its creator.
class CProgressDlg : public kit::LayoutWindow {
  public:
    void setMode(int mode) { mode_ = mode; }
    int mode() const { return mode_; }

    std::u16string windowClassName() const override;
    std::u16string layoutFile() const override;
    std::u16string skinFolder() const override;
    void onInit() override;
    // WM_UPGRADE_PROGRESS moves the bar (and closes with 6 at 100 or more), WM_LINK_ERROR closes
    // with 7; the system's close is refused; every other message then gets the standard
    // handling.
    std::intptr_t handleMessage(std::uint32_t message, std::uintptr_t wParam,
                                std::intptr_t lParam) override;
    // Escape is taken and does nothing; everything else passes.
    bool filterMessage(std::uint32_t message, std::uintptr_t wParam,
                       std::intptr_t lParam) override;
    // "MyProgress" (any letter case) makes the bar; the kit builds everything else.
    std::unique_ptr<kit::Control> createControl(std::u16string_view element) override;

  private:
    int mode_ = 0;
    kit::Control* titleLabel_ = nullptr;
    kit::Progress* progressBar_ = nullptr;
    kit::Control* contentText_ = nullptr;
};

}  // namespace tarvik
