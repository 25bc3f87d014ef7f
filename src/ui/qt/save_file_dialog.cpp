#include "ui/qt/save_file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>

namespace tarvik {
namespace {

// A file type's patterns as QFileDialog reads them; the request may list several, separated by
// ";". "*.*" means every file and becomes "*": as a pattern on Linux it would hide files without a
// dot, and choosing the type would make QFileDialog rename the file shown to "name.*".
QString QtPatterns(const std::string& pattern) {
    QStringList patterns;
    for (const QString& part : QString::fromStdString(pattern).split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = part.trimmed();
        if (trimmed.isEmpty()) continue;
        patterns.append(trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
    }
    if (patterns.isEmpty()) patterns.append(QStringLiteral("*"));
    return patterns.join(u' ');
}

// "label (patterns)": QFileDialog takes the patterns from the last parentheses, and with
// HideNameFilterDetails it shows only what stands before them, so the user sees the label exactly
// as the request wrote it.
QString NameFilter(const SaveFileType& type) {
    return QString::fromStdString(type.label) + QStringLiteral(" (") + QtPatterns(type.pattern) +
           u')';
}

// QFileDialog in save mode returns a path in a folder that does not exist, and a name with a
// wildcard in it, as it was typed. This one refuses both the way a platform dialog does: a
// message over the dialog, which stays open for another choice.
class CheckedSaveDialog final : public QFileDialog {
public:
    CheckedSaveDialog(QWidget* parent, bool requireExistingFolder)
        : QFileDialog(parent), requireExistingFolder_(requireExistingFolder) {}

    void accept() override {
        QLineEdit* nameField = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString typed = nameField != nullptr ? nameField->text() : QString();
        if (nameField != nullptr) AnchorTypedName(*nameField);
        // Shows the name as the user typed it again when the dialog stays open.
        const auto keepTyped = [&] {
            if (nameField != nullptr && isVisible()) nameField->setText(typed);
        };

        const QStringList files = selectedFiles();
        if (!files.isEmpty()) {
            const QFileInfo chosen(files.first());
            if (chosen.isDir()) {
                // A folder typed is opened, and the name field made ready for a file name.
                setDirectory(QDir::cleanPath(chosen.absoluteFilePath()));
                if (nameField != nullptr) nameField->clear();
                return;
            }
            if (Refused(chosen)) {
                keepTyped();
                return;
            }
        }
        // Asks before replacing an existing file and closes the dialog, or stays open on "No".
        QFileDialog::accept();
        keepTyped();
    }

private:
    // Qt's own dialog decides whether a typed name is a folder, and so whether it gets the default
    // extension, by looking for it in the process's working folder instead of the folder shown.
    // A name made absolute against the folder shown is judged there.
    void AnchorTypedName(QLineEdit& nameField) {
        const QString typed = nameField.text();
        if (typed.isEmpty() || typed.startsWith(u'~') || QDir::isAbsolutePath(typed)) return;
        nameField.setText(directory().absoluteFilePath(typed));
    }

    bool Refused(const QFileInfo& chosen) {
        if (chosen.fileName().contains(u'*')) {
            Warn(tr("\"%1\" is not a valid file name.\nFile names cannot contain \"*\".")
                     .arg(chosen.fileName()));
            return true;
        }
        if (requireExistingFolder_ && !QFileInfo(chosen.absolutePath()).isDir()) {
            Warn(tr("The folder \"%1\" does not exist.\nCheck the path and try again.")
                     .arg(chosen.absolutePath()));
            return true;
        }
        return false;
    }

    void Warn(const QString& text) { QMessageBox::warning(this, windowTitle(), text); }

    bool requireExistingFolder_;
};

void HidePlacesBar(QFileDialog& dialog) {
    dialog.setSidebarUrls({});
    // Qt's own dialog keeps the emptied bar on screen; hide it as well.
    if (QWidget* sidebar = dialog.findChild<QWidget*>(QStringLiteral("sidebar"))) {
        sidebar->hide();
    }
}

}  // namespace

QtSaveFileDialog::QtSaveFileDialog(QWidget* parent, Kind kind) : parent_(parent), kind_(kind) {}

std::optional<std::string> QtSaveFileDialog::Run(const SaveFileRequest& request) {
    // Held through a guard rather than on the stack: should the parent go while the dialog runs,
    // it takes the dialog with it, and the dialog must not be deleted a second time here.
    QPointer<CheckedSaveDialog> dialog =
        new CheckedSaveDialog(parent_, request.requireExistingFolder);
    dialog->setOption(QFileDialog::DontUseNativeDialog, kind_ == Kind::QtOwn);
    dialog->setWindowTitle(QString::fromStdString(request.title));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    dialog->setOption(QFileDialog::HideNameFilterDetails, true);

    QStringList filters;
    for (const SaveFileType& type : request.types) filters.append(NameFilter(type));
    if (!filters.isEmpty()) {
        dialog->setNameFilters(filters);
        if (request.selectedType < static_cast<std::size_t>(filters.size())) {
            dialog->selectNameFilter(filters.at(static_cast<qsizetype>(request.selectedType)));
        }
    }
    // Added only to a name without any dot, whichever type is chosen.
    dialog->setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    if (!request.placesBar) HidePlacesBar(*dialog);
    // After the type: choosing a type may rewrite the extension of the name shown.
    dialog->selectFile(QString::fromStdString(request.initialName));

    const int outcome = dialog->exec();
    if (dialog.isNull()) return std::nullopt;
    std::optional<std::string> chosen;
    if (outcome == QDialog::Accepted) {
        const QStringList files = dialog->selectedFiles();
        if (!files.isEmpty()) chosen = QFileInfo(files.first()).absoluteFilePath().toStdString();
    }
    delete dialog.data();
    return chosen;
}

}  // namespace tarvik
