#include "ui/qt/save_file_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvik {
namespace {

// What the report asks for.
SaveFileRequest ReportRequest() {
    SaveFileRequest request;
    request.title = "Save To";
    request.initialName = "Test_Report_1-5-2016.txt";
    request.types = {{"Text Files(*.txt)", "*.txt"}, {"All Files(*.*)", "*.*"}};
    request.selectedType = 0;
    request.defaultExtension = "txt";
    request.confirmOverwrite = true;
    request.requireExistingFolder = true;
    request.placesBar = false;
    return request;
}

// One thing the user does. Each step waits until the window it needs is the active modal one:
// the file dialog, or a message box shown over it.
enum class Act {
    Type,          // types `text` as the file name
    ChooseType,    // chooses file type `index` with the arrow keys
    ExpectListed,  // waits until `text` is listed in the folder view
    Save,          // presses Save
    Cancel,        // presses Cancel
    Escape,        // presses Escape
    Close,         // closes the window
    Yes,           // answers the message box
    No,
    Ok,
};

struct Step {
    Act act;
    std::string text;
    int index = 0;
};

// What the dialog showed when it first appeared.
struct FirstSight {
    QString title;
    QString name;
    QStringList typeLabels;
    int typeIndex = -1;
    bool placesBarVisible = false;
    QWidget* parent = nullptr;
    bool modal = false;
};

// Plays the steps against the modal windows from a polling timer, inside the dialog's own loop.
// Starts the file dialog in `folder`, as a user would go there first. Gives up after a generous
// limit by rejecting whatever is open, so a dialog that never closes fails instead of hanging.
class DialogDriver {
public:
    DialogDriver(const QString& folder, std::vector<Step> steps)
        : folder_(folder), steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        clock_.start();
        timer_.start(5);
    }

    bool AllStepsDone() const { return next_ == steps_.size(); }
    bool GaveUp() const { return gaveUp_; }
    const FirstSight& Seen() const { return seen_; }

private:
    void Tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (gaveUp_ || clock_.elapsed() > 20000) {
            gaveUp_ = true;
            if (auto* window = qobject_cast<QDialog*>(modal)) window->done(QDialog::Rejected);
            return;
        }
        if (pending_ || modal == nullptr || AllStepsDone()) return;
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog != nullptr && dialog_ == nullptr) {
            Meet(dialog);
            if (gaveUp_) return;
        }
        if (dialog != nullptr && dialog != dialog_) {
            ADD_FAILURE() << "a second file dialog appeared";
            gaveUp_ = true;
            return;
        }
        if (Perform(steps_[next_], dialog, qobject_cast<QMessageBox*>(modal))) ++next_;
    }

    // Finds the parts of Qt's own dialog the steps use and notes what the dialog shows.
    void Meet(QFileDialog* dialog) {
        dialog_ = dialog;
        name_ = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        types_ = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        buttons_ = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        list_ = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        auto* placesBar = dialog->findChild<QWidget*>(QStringLiteral("sidebar"));
        if (!name_ || !types_ || !buttons_ || !list_ || !placesBar) {
            ADD_FAILURE() << "not Qt's own file dialog";
            gaveUp_ = true;
            return;
        }
        seen_.title = dialog->windowTitle();
        seen_.name = name_->text();
        for (int i = 0; i < types_->count(); ++i) seen_.typeLabels.append(types_->itemText(i));
        seen_.typeIndex = types_->currentIndex();
        seen_.placesBarVisible = placesBar->isVisible();
        seen_.parent = dialog->parentWidget();
        seen_.modal = dialog->isModal();
        dialog->setDirectory(folder_);
    }

    QAbstractButton* DialogButton(QDialogButtonBox::ButtonRole role) {
        for (QAbstractButton* button : buttons_->buttons()) {
            if (buttons_->buttonRole(button) == role) return button;
        }
        ADD_FAILURE() << "no button with role " << role;
        gaveUp_ = true;
        return nullptr;
    }

    // Returns true once the step is under way; false while it waits for its window.
    bool Perform(const Step& step, QFileDialog* dialog, QMessageBox* box) {
        if (step.act == Act::Yes || step.act == Act::No || step.act == Act::Ok) {
            if (box == nullptr) return false;
            QAbstractButton* button = box->button(step.act == Act::Yes  ? QMessageBox::Yes
                                                  : step.act == Act::No ? QMessageBox::No
                                                                        : QMessageBox::Ok);
            if (button == nullptr) {
                ADD_FAILURE() << "the box \"" << box->text().toStdString()
                              << "\" lacks the button asked for";
                gaveUp_ = true;
                return false;
            }
            Later(button, [button] { button->click(); });
            return true;
        }
        if (dialog == nullptr) return false;
        switch (step.act) {
            case Act::Type:
                // Typed into the focused field of the active dialog, as the dialog reacts to
                // typing there; after a message box the dialog becomes active again.
                if (QApplication::activeWindow() != dialog) {
                    dialog->activateWindow();
                    return false;
                }
                Later(name_, [this, text = QString::fromStdString(step.text)] {
                    name_->setFocus();
                    if (!name_->hasFocus()) ADD_FAILURE() << "the name field has no focus";
                    name_->setText(text);
                });
                return true;
            case Act::ChooseType:
                Later(types_, [this, index = step.index] { ChooseType(index); });
                return true;
            case Act::ExpectListed:
                return Listed(QString::fromStdString(step.text));
            case Act::Save:
            case Act::Cancel: {
                QAbstractButton* button =
                    DialogButton(step.act == Act::Save ? QDialogButtonBox::AcceptRole
                                                       : QDialogButtonBox::RejectRole);
                if (button == nullptr) return false;
                if (!button->isEnabled()) {
                    ADD_FAILURE() << button->text().toStdString() << " is disabled";
                    gaveUp_ = true;
                    return false;
                }
                Later(button, [button] { button->click(); });
                return true;
            }
            case Act::Escape:
                Later(dialog, [dialog] {
                    QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(target, &press);
                });
                return true;
            case Act::Close:
                Later(dialog, [dialog] { dialog->close(); });
                return true;
            default:
                return false;
        }
    }

    // Acts from the event loop rather than from the polling timer: an action may open a nested
    // modal loop (a message box), and a timer does not fire again while its callback runs.
    void Later(QObject* context, std::function<void()> action) {
        pending_ = true;
        QTimer::singleShot(0, context, [this, action = std::move(action)] {
            pending_ = false;
            action();
        });
    }

    // As from the keyboard: each arrow key moves one type on and tells the dialog.
    void ChooseType(int index) {
        for (int keys = types_->count(); keys > 0 && types_->currentIndex() != index; --keys) {
            QKeyEvent press(QEvent::KeyPress,
                            types_->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up,
                            Qt::NoModifier);
            QApplication::sendEvent(types_, &press);
        }
        if (types_->currentIndex() != index) {
            ADD_FAILURE() << "could not choose file type " << index;
            gaveUp_ = true;
        }
    }

    bool Listed(const QString& name) const {
        const QModelIndex root = list_->rootIndex();
        for (int row = 0; row < list_->model()->rowCount(root); ++row) {
            if (list_->model()->index(row, 0, root).data().toString() == name) return true;
        }
        return false;
    }

    QString folder_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QTimer timer_;
    QElapsedTimer clock_;
    bool gaveUp_ = false;
    bool pending_ = false;
    QFileDialog* dialog_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* types_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    QAbstractItemView* list_ = nullptr;
    FirstSight seen_;
};

class QtSaveFileDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The file dialog remembers its folder and layout in the user's Qt settings; keep this
        // run's out of the real ones.
        settings_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", settings_->path().toLocal8Bit());
        // Qt's own dialog looks for a typed name in the process's working folder to decide whether
        // it is a folder; a working folder holding a folder named like the typed report must not
        // change what is returned.
        working_ = std::make_unique<QTemporaryDir>();
        QDir(working_->path()).mkdir(QStringLiteral("report"));
        previousWorking_ = QDir::currentPath();
        QDir::setCurrent(working_->path());
        static int argc = 1;
        static char name[] = "qt_save_file_dialog_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    static void TearDownTestSuite() {
        app_.reset();
        QDir::setCurrent(previousWorking_);
        working_.reset();
        settings_.reset();
    }

    // A folder holding an existing report, a file without a dot and a subfolder.
    static std::unique_ptr<QTemporaryDir> MakeFolder() {
        auto folder = std::make_unique<QTemporaryDir>();
        for (const char* file : {"existing.txt", "README"}) {
            QFile made(folder->filePath(QString::fromLatin1(file)));
            EXPECT_TRUE(made.open(QIODevice::WriteOnly));
            made.write("old content");
        }
        EXPECT_TRUE(QDir(folder->path()).mkdir(QStringLiteral("sub")));
        return folder;
    }

    static std::unique_ptr<QApplication> app_;
    static std::unique_ptr<QTemporaryDir> settings_;
    static std::unique_ptr<QTemporaryDir> working_;
    static QString previousWorking_;
};

std::unique_ptr<QApplication> QtSaveFileDialogTest::app_;
std::unique_ptr<QTemporaryDir> QtSaveFileDialogTest::settings_;
std::unique_ptr<QTemporaryDir> QtSaveFileDialogTest::working_;
QString QtSaveFileDialogTest::previousWorking_;

TEST_F(QtSaveFileDialogTest, ShowsTheRequestModallyOverItsParent) {
    for (const bool placesBar : {false, true}) {
        SCOPED_TRACE(placesBar ? "with places bar" : "without places bar");
        auto folder = MakeFolder();
        QWidget parent;
        SaveFileRequest request = ReportRequest();
        request.placesBar = placesBar;
        DialogDriver driver(folder->path(), {{Act::Cancel, ""}});
        QtSaveFileDialog dialog(&parent);

        EXPECT_EQ(dialog.Run(request), std::nullopt);
        ASSERT_TRUE(driver.AllStepsDone());
        const FirstSight& seen = driver.Seen();
        EXPECT_EQ(seen.title, QStringLiteral("Save To"));
        EXPECT_EQ(seen.name, QStringLiteral("Test_Report_1-5-2016.txt"));
        EXPECT_EQ(seen.typeLabels, QStringList({QStringLiteral("Text Files(*.txt)"),
                                                QStringLiteral("All Files(*.*)")}));
        EXPECT_EQ(seen.typeIndex, 0);
        EXPECT_EQ(seen.placesBarVisible, placesBar);
        EXPECT_EQ(seen.parent, &parent);
        EXPECT_TRUE(seen.modal);
    }
}

struct Case {
    const char* what;
    std::vector<Step> steps;
    std::optional<std::string> chosen;  // relative to the folder; nothing for a cancel
    bool confirmOverwrite = true;
    bool requireExistingFolder = true;
};

TEST_F(QtSaveFileDialogTest, ReturnsWhatTheUserChoseOrNothing) {
    const std::vector<Case> cases = {
        {"a name without extension gets the default one",
         {{Act::Type, "report"}, {Act::Save, ""}},
         "report.txt"},
        {"also with All Files chosen",
         {{Act::ChooseType, "", 1}, {Act::Type, "report"}, {Act::Save, ""}},
         "report.txt"},
        {"a name with an extension keeps it",
         {{Act::Type, "report.log"}, {Act::Save, ""}},
         "report.log"},
        {"All Files lists every file and keeps the name shown",
         {{Act::ChooseType, "", 1}, {Act::ExpectListed, "README"}, {Act::Save, ""}},
         "Test_Report_1-5-2016.txt"},
        {"a name in UTF-8", {{Act::Type, "Prüfbericht"}, {Act::Save, ""}}, "Prüfbericht.txt"},
        {"a folder typed is opened, not returned",
         {{Act::Type, "sub"}, {Act::Save, ""}, {Act::Type, "report"}, {Act::Save, ""}},
         "sub/report.txt"},
        {"an existing file is replaced after Yes",
         {{Act::Type, "existing"}, {Act::Save, ""}, {Act::Yes, ""}},
         "existing.txt"},
        {"after No the user picks again",
         {{Act::Type, "existing.txt"},
          {Act::Save, ""},
          {Act::No, ""},
          {Act::Type, "other"},
          {Act::Save, ""}},
         "other.txt"},
        {"after No the user cancels",
         {{Act::Type, "existing.txt"}, {Act::Save, ""}, {Act::No, ""}, {Act::Cancel, ""}},
         std::nullopt},
        {"without confirmation an existing file is taken at once",
         {{Act::Type, "existing.txt"}, {Act::Save, ""}},
         "existing.txt",
         false},
        {"a missing folder is refused and the dialog stays",
         {{Act::Type, "missing/report"}, {Act::Save, ""}, {Act::Ok, ""}, {Act::Cancel, ""}},
         std::nullopt},
        {"a missing folder refused, then a good name",
         {{Act::Type, "missing/report"},
          {Act::Save, ""},
          {Act::Ok, ""},
          {Act::Type, "report"},
          {Act::Save, ""}},
         "report.txt"},
        {"without the folder rule a missing folder is returned",
         {{Act::Type, "missing/report"}, {Act::Save, ""}},
         "missing/report.txt",
         true,
         false},
        {"a wildcard extension is refused",
         {{Act::Type, "report.*"}, {Act::Save, ""}, {Act::Ok, ""}, {Act::Cancel, ""}},
         std::nullopt},
        {"a lone wildcard is refused",
         {{Act::Type, "*"}, {Act::Save, ""}, {Act::Ok, ""}, {Act::Cancel, ""}},
         std::nullopt},
        {"Cancel", {{Act::Type, "report"}, {Act::Cancel, ""}}, std::nullopt},
        {"Escape", {{Act::Type, "report"}, {Act::Escape, ""}}, std::nullopt},
        {"closing the window", {{Act::Type, "report"}, {Act::Close, ""}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto folder = MakeFolder();
        SaveFileRequest request = ReportRequest();
        request.confirmOverwrite = c.confirmOverwrite;
        request.requireExistingFolder = c.requireExistingFolder;
        DialogDriver driver(folder->path(), c.steps);
        QtSaveFileDialog dialog(nullptr);

        const std::optional<std::string> chosen = dialog.Run(request);
        EXPECT_TRUE(driver.AllStepsDone()) << "the dialog closed before every step was done";
        EXPECT_FALSE(driver.GaveUp());
        if (c.chosen) {
            EXPECT_EQ(chosen, (folder->path() + u'/').toStdString() + *c.chosen);
        } else {
            EXPECT_EQ(chosen, std::nullopt);
        }
        // The dialog only chooses: nothing is created or changed in the folder.
        EXPECT_FALSE(QFileInfo::exists(folder->filePath(QStringLiteral("missing"))));
        QFile existing(folder->filePath(QStringLiteral("existing.txt")));
        ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
        EXPECT_EQ(existing.readAll(), QByteArray("old content"));
    }
}

}  // namespace
}  // namespace tarvik
