#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "report/report_file.h"
#include "report/report_name.h"
#include "report/save_file_dialog.h"

// Asking where the test report goes, writing it and telling the user the outcome.
namespace tarvik {

// Shows a message box owned by the main window and returns its answer; `type` 0 is one OK button.
using ReportMessageBox =
    std::function<int(const std::string& title, const std::string& text, int type)>;

// What the save dialog is asked for a report saved on `today`: title "Save To", the default name,
// "Text Files(*.txt)" preselected before "All Files(*.*)", default extension "txt", overwrite
// confirmation, an existing folder required, no places bar.
SaveFileRequest ReportSaveRequest(const LocalDate& today);

// "Save File Failure(<code>)".
std::string SaveFailureText(int code);

// Runs the save dialog and, when it gives a path, writes the report (`block`, then `data`) there
// and shows
// "Save Successfully!" (title "Save") or "Save File Failure(<code>)" (title "Error").
// Returns 0 when the report was saved or the user cancelled (nothing is written and no box is
// shown then), otherwise the code of WriteReportFile.
int SaveTestReport(SaveFileDialog& dialog, const ReportMessageBox& showBox,
                   InfoBlock block, std::span<const std::uint8_t> data, const LocalDate& today);

// The same with today's local date.
int SaveTestReport(SaveFileDialog& dialog, const ReportMessageBox& showBox, InfoBlock block,
                   std::span<const std::uint8_t> data);

}  // namespace tarvik
