#include "ui/dialogs/progress_dlg.h"

#include <array>

#include "kit/strings.h"
#include "link/link_messages.h"
#include "platform/message_numbers.h"
#include "ui/controls/my_progress_ui.h"

namespace tarvik {
namespace {

// Titles by mode; other modes leave the layout's empty title and text.
constexpr std::array<const char16_t*, 4> kModeTitles = {
    u"Save Configuration",
    u"Restore Configuration",
    u"Upgrade Firmware",
    u"Restore Firmware and Configuration",
};

constexpr char16_t kWarning[] = u"please wait.\n Do not unplug your Tarvik !!";

}  // namespace

std::u16string CProgressDlg::windowClassName() const {
    return u"ProgressDlg";
}

std::u16string CProgressDlg::layoutFile() const {
    return u"progress_dlg.xml";
}

// The folder every window of the tool shares. The layout itself comes from the skin archive that
// the main window has loaded.
std::u16string CProgressDlg::skinFolder() const {
    return u"..\\xml";
}

void CProgressDlg::onInit() {
    centre();
    titleLabel_ = findControl(u"btnTitle");
    if (kit::Control* bar = findControl(u"myProgressUSB_Task")) {
        progressBar_ = bar->interfaceAs<kit::Progress>(u"Progress");
    }
    contentText_ = findControl(u"ContentText");

    if (mode_ < 1 || mode_ > static_cast<int>(kModeTitles.size())) return;
    const std::u16string title = kModeTitles[static_cast<std::size_t>(mode_ - 1)];
    if (titleLabel_ != nullptr) titleLabel_->setText(title);
    // Assistive technology names the dialog by its visible title, not its native window's name.
    setAccessibleName(title);
    if (contentText_ != nullptr) contentText_->setText(kWarning);
}

std::intptr_t CProgressDlg::handleMessage(std::uint32_t message, std::uintptr_t wParam,
                                          std::intptr_t lParam) {
    if (message == WM_UPGRADE_PROGRESS) {
        // The percentage is a 32-bit unsigned number: a negative one counts as very large, so it
        // ends the dialog too (and shows as an empty bar).
        const auto percent = static_cast<std::uint32_t>(wParam);
        if (progressBar_ != nullptr) progressBar_->setValue(static_cast<int>(percent));
        if (percent >= 100) close(kIdYes);
    } else if (message == WM_LINK_ERROR) {
        close(kIdNo);
    } else if (IsSystemClose(message, wParam)) {
        return 0;
    }
    return standardHandling(message, wParam, lParam);
}

bool CProgressDlg::filterMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t) {
    return message == kWmKeyDown && wParam == kVkEscape;
}

std::unique_ptr<kit::Control> CProgressDlg::createControl(std::u16string_view element) {
    if (kit::EqualsIgnoringAsciiCase(element, u"MyProgress")) {
        return std::make_unique<CMyProgressUI>();
    }
    return nullptr;
}

}  // namespace tarvik
