/*
 * Runs the save dialog, writes the report to the chosen path and reports the outcome in one
 * message box. The code from WriteReportFile both picks the box and becomes the return value.
 */
#include "report/save_test_report.h"

#include <optional>


namespace tarvik {
namespace {

constexpr int kOkBox = 0;

}  // namespace

std::string SaveFailureText(int code) {
    return "Save File Failure(" + std::to_string(code) + ")";
}

SaveFileRequest ReportSaveRequest(const LocalDate& today) {
    SaveFileRequest request;
    request.title = "Save To";
    request.initialName = DefaultReportName(today);
    request.types = {{"Text Files(*.txt)", "*.txt"}, {"All Files(*.*)", "*.*"}};
    // An index into types: 0 preselects the text filter, so reordering that list means changing
    // this too.
    request.selectedType = 0;
    request.defaultExtension = "txt";
    request.confirmOverwrite = true;
    request.requireExistingFolder = true;
    request.placesBar = false;
    return request;
}

int SaveTestReport(SaveFileDialog& dialog, const ReportMessageBox& showBox,
                   InfoBlock block, std::span<const std::uint8_t> data, const LocalDate& today) {
    const std::optional<std::string> path = dialog.Run(ReportSaveRequest(today));
    // A cancel loses the data for good; that is the user's choice and needs no box.
    if (!path) return 0;

    // With no ExistingFile given, the default Replace applies; the question before overwriting
    // comes from confirmOverwrite in the request.
    const int result = WriteReportFile(*path, block, data);
    if (result != 0) {
        showBox("Error", SaveFailureText(result), kOkBox);
    } else {
        showBox("Save", "Save Successfully!", kOkBox);
    }
    return result;
}

int SaveTestReport(SaveFileDialog& dialog, const ReportMessageBox& showBox, InfoBlock block,
                   std::span<const std::uint8_t> data) {
    // The date is taken before the dialog opens, so the offered name keeps it even past midnight.
    return SaveTestReport(dialog, showBox, block, data, TodayLocalDate());
}

}  // namespace tarvik
