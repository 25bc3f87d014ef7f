// save-report-dialog: the window program's save road on the system's save dialog, without the
// program's windows: asks "Save To" where the report goes (the system's dialog as the program's
// first window, the program's own request), writes the report there and shows the outcome in a
// system message box. The end-to-end helpers under Wine are checked on it
// (tests/windows/wine-e2e-check) with a typed path, a name without extension and a cancel.
//
//   save-report-dialog REPORT-FILE
//
// REPORT-FILE holds a report as an adapter would give it: the 64-byte information block (stored
// as a diagnose run stores it) and the enumeration data; a saved report is the same bytes.
// Exit code: that of the save (0 when saved or cancelled), 2 when the file cannot be read.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "link/adapter_link.h"
#include "platform/win/wide_text.h"
#include "ui/win/save_file_dialog.h"
#include "report/save_test_report.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: save-report-dialog REPORT-FILE\n", stderr);
        return 2;
    }
    std::vector<std::uint8_t> data;
    FILE* file = _wfopen(argv[1], L"rb");
    if (file == nullptr) {
        std::fputs("save-report-dialog: cannot read the report\n", stderr);
        return 2;
    }
    std::uint8_t buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        data.insert(data.end(), buffer, buffer + n);
    }
    std::fclose(file);
    if (data.size() < tarvik::kDeviceInfoBlockSize) {
        std::fputs("save-report-dialog: the report is shorter than the information block\n", stderr);
        return 2;
    }
    std::uint8_t block[tarvik::kDeviceInfoBlockSize];
    std::copy_n(data.begin(), tarvik::kDeviceInfoBlockSize, block);
    data.erase(data.begin(), data.begin() + tarvik::kDeviceInfoBlockSize);

    tarvik::WinSaveFileDialog dialog(nullptr);
    const tarvik::ReportMessageBox showBox = [](const std::string& title, const std::string& text,
                                                int) {
        return MessageBoxW(nullptr, tarvik::Widen(text).c_str(), tarvik::Widen(title).c_str(), MB_OK);
    };
    return tarvik::SaveTestReport(dialog, showBox, block, data);
}
