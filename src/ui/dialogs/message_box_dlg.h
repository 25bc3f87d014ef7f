#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kit/label.h"
#include "kit/layout_window.h"
#include "kit/text.h"
#include "platform/message.h"

namespace tarvik {

// Message-box types: which row of push buttons the box shows.
inline constexpr int kMbOk = 0;
inline constexpr int kMbOkCancel = 1;
inline constexpr int kMbYesNoCancel = 3;
inline constexpr int kMbYesNo = 4;

// The skinned modal message box: a title line, a centred text, a close button and one row of
// push buttons. One object serves one run.
class CMessageBoxDlg : public kit::LayoutWindow {
public:
    std::u16string windowClassName() const override;
    std::u16string layoutFile() const override;
    void onInit() override;
    void notify(kit::Notification& notification) override;

    void setTitle(std::string_view title);
    void setText(std::string_view text);
    // Shows the row that `type` asks for and hides the other three; no row for an unknown type.
    void applyType(int type);

private:
    kit::Control* titleLabel_ = nullptr;
    kit::Control* closeButton_ = nullptr;
    kit::Control* contentText_ = nullptr;
};

// Shows a modal message box owned by `owner` (may be 0) and returns the code of the button that
// ended it: 1 OK, 2 Cancel or the close button, 6 Yes, 7 No; Escape gives 1, a close by the
// system 0. A missing title or text leaves that part as the layout has it (empty).
int ShowMessageBox(std::optional<std::string_view> title, WindowHandle owner,
                   std::optional<std::string_view> text, int type);

}  // namespace tarvik
