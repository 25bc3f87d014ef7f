#include "ui/dialogs/message_box_dlg.h"

#include <array>

#include "platform/message_numbers.h"

namespace tarvik {
namespace {

struct ButtonRow {
    const char* name;
    int type;
};

// Every row is set explicitly: the layout shows all four.
constexpr std::array<ButtonRow, 4> kRows = {{
    {"MB_OK", kMbOk},
    {"MB_OKCANCEL", kMbOkCancel},
    {"MB_YESNO", kMbYesNo},
    {"MB_YESNOCANCEL", kMbYesNoCancel},
}};

struct ButtonAnswer {
    const char* name;
    int code;
};

constexpr std::array<ButtonAnswer, 4> kAnswers = {{
    {"YesBtn", kIdYes},
    {"NoBtn", kIdNo},
    {"OkBtn", kIdOk},
    {"CancelBtn", kIdCancel},
}};

}  // namespace

QString CMessageBoxDlg::windowClassName() const { return QStringLiteral("MessageBoxDlg"); }

QString CMessageBoxDlg::layoutFile() const { return QStringLiteral("message_box_dlg.xml"); }

void CMessageBoxDlg::onInit() {
    centre();
    titleLabel_ = findControl(u"TitleLabel");
    closeButton_ = findControl(u"CloseBtn");
    contentText_ = findControl(u"ContentText");
}

void CMessageBoxDlg::notify(kit::Notification& notification) {
    if (notification.type != QLatin1String("click")) return;
    // The close button is told apart by identity: several buttons share names across rows.
    if (notification.sender != nullptr && notification.sender == closeButton_) {
        close(kIdCancel);
        return;
    }
    if (notification.sender == nullptr) return;
    const QString name = notification.sender->name();
    for (const ButtonAnswer& answer : kAnswers) {
        if (name == QLatin1String(answer.name)) {
            close(answer.code);
            return;
        }
    }
}

void CMessageBoxDlg::setTitle(std::string_view title) {
    if (titleLabel_ != nullptr) {
        titleLabel_->setText(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    }
}

void CMessageBoxDlg::setText(std::string_view text) {
    if (contentText_ != nullptr) {
        contentText_->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
}

void CMessageBoxDlg::applyType(int type) {
    for (const ButtonRow& row : kRows) {
        if (kit::Control* control = findControl(QString::fromLatin1(row.name))) {
            control->setVisible(row.type == type);
        }
    }
    invalidate();
}

int ShowMessageBox(std::optional<std::string_view> title, WindowHandle owner,
                   std::optional<std::string_view> text, int type) {
    CMessageBoxDlg dialog;
    dialog.create(owner, QStringLiteral("MessageBoxDlg"));
    if (title) dialog.setTitle(*title);
    if (text) dialog.setText(*text);
    dialog.applyType(type);
    return dialog.runModal();
}

}  // namespace tarvik
