/*
 * Puts up a modal question or notice and turns the button clicked into a result code.
 * ShowMessageBox drives one dialog object through a fixed order: create the window, fill in title
 * and text, choose the button row, then block in the modal run. Clicks arrive in notify, which
 * closes the box with the code that the run returns. Two tables tie control names in the layout to
 * types and codes, so a renamed control must be changed here too.
 */
#include "ui/dialogs/message_box_dlg.h"

#include <array>

#include "kit/strings.h"
#include "platform/message_numbers.h"

namespace tarvik {
namespace {

struct ButtonRow {
    const char16_t* name;
    int type;
};

// Every row is set explicitly: the layout shows all four.
constexpr std::array<ButtonRow, 4> kRows = {{
    {u"MB_OK", kMbOk},
    {u"MB_OKCANCEL", kMbOkCancel},
    {u"MB_YESNO", kMbYesNo},
    {u"MB_YESNOCANCEL", kMbYesNoCancel},
}};

struct ButtonAnswer {
    const char16_t* name;
    int code;
};

// Looked up by name alone, so buttons sharing a name in different rows give the same code.
constexpr std::array<ButtonAnswer, 4> kAnswers = {{
    {u"YesBtn", kIdYes},
    {u"NoBtn", kIdNo},
    {u"OkBtn", kIdOk},
    {u"CancelBtn", kIdCancel},
}};

}  // namespace

std::u16string CMessageBoxDlg::windowClassName() const { return u"MessageBoxDlg"; }

std::u16string CMessageBoxDlg::layoutFile() const { return u"message_box_dlg.xml"; }

void CMessageBoxDlg::onInit() {
    centre();
    titleLabel_ = findControl(u"TitleLabel");
    closeButton_ = findControl(u"CloseBtn");
    contentText_ = findControl(u"ContentText");
    // For assistive technology the box is an alert named by its visible title; the native
    // window's name stays the class's.
    setAccessibleRole(kit::AccessibleRole::Alert);
    if (closeButton_ != nullptr) closeButton_->setAccessibleName(u"Close");
}

void CMessageBoxDlg::notify(kit::Notification& notification) {
    if (notification.type != u"click") return;
    // The close button is told apart by identity: several buttons share names across rows.
    if (notification.sender != nullptr && notification.sender == closeButton_) {
        close(kIdCancel);
        return;
    }
    // A click without a sender also gets past the identity test above, and the name lookup needs a
    // real control.
    if (notification.sender == nullptr) return;
    const std::u16string& name = notification.sender->name();
    for (const ButtonAnswer& answer : kAnswers) {
        if (name == answer.name) {
            close(answer.code);
            return;
        }
    }
}

void CMessageBoxDlg::setTitle(std::string_view title) {
    if (titleLabel_ != nullptr) {
        titleLabel_->setText(kit::FromUtf8(title));
    }
    // Set even when the layout has no title label, so the box still has an accessible name.
    setAccessibleName(kit::FromUtf8(title));
}

void CMessageBoxDlg::setText(std::string_view text) {
    if (contentText_ != nullptr) {
        contentText_->setText(kit::FromUtf8(text));
    }
    setAccessibleDescription(kit::FromUtf8(text));
}

void CMessageBoxDlg::applyType(int type) {
    for (const ButtonRow& row : kRows) {
        if (kit::Control* control = findControl(row.name)) {
            // With type 4 only MB_YESNO compares equal and stays visible; a row missing from the
            // layout is skipped.
            control->setVisible(row.type == type);
        }
    }
    invalidate();
}

int ShowMessageBox(std::optional<std::string_view> title, WindowHandle owner,
                   std::optional<std::string_view> text, int type) {
    CMessageBoxDlg dialog;
    dialog.create(owner, u"MessageBoxDlg");
    // Must follow create(): until onInit has found the controls, the setters skip the visible
    // text.
    if (title) dialog.setTitle(*title);
    if (text) dialog.setText(*text);
    dialog.applyType(type);
    return dialog.runModal();
}

}  // namespace tarvik
