#pragma once

#include <optional>
#include <string>

#include "report/save_file_dialog.h"

class QWidget;

// The save dialog on QFileDialog, run modally on the thread that runs Qt's event loop (the main
// thread, after the application object exists).
//
// By default it is Qt's own dialog, which behaves the same on every desktop; the desktop's native
// dialog (GTK through the platform theme) can be asked for instead. The overwrite question is the
// dialog's own; the existing-folder check and the refusal of wildcard names are done here on
// accept, for either kind.
namespace tarvik {

class QtSaveFileDialog final : public SaveFileDialog {
public:
    enum class Kind { QtOwn, Native };

    // `parent` (may be null) owns the dialog while it runs; the dialog blocks input to every other
    // window until it closes.
    explicit QtSaveFileDialog(QWidget* parent, Kind kind = Kind::QtOwn);

    std::optional<std::string> Run(const SaveFileRequest& request) override;

private:
    QWidget* parent_;
    Kind kind_;
};

}  // namespace tarvik
