// The test report file on Windows: CreateFileW and synchronous WriteFile.
#include <windows.h>

#include "link/adapter_link.h"
#include "platform/win/wide_text.h"
#include "report/report_file.h"

namespace tarvik {
namespace {

// Writes every byte of `bytes`, continuing after a partial write. Returns 0 or the error code of
// the write that failed; a write that takes nothing without an error code is a write fault, so a
// short report never reads as saved.
DWORD writeWhole(HANDLE file, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
            const DWORD error = GetLastError();
            return error != 0 ? error : ERROR_WRITE_FAULT;
        }
        if (written == 0) return ERROR_WRITE_FAULT;
        bytes = bytes.subspan(written);
    }
    return 0;
}

}  // namespace

int WriteReportFile(const std::string& path, std::span<const std::uint8_t> data) {
    const HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());

    std::uint8_t block[kDeviceInfoBlockSize];
    CopyDeviceInfoBlock(block);

    // The block and the data go out as they lie, so no report of any length is ever composed in
    // a buffer too small for it. The error is taken at the failing write, before the close can
    // change the thread's last error.
    DWORD result = writeWhole(file, block);
    if (result == 0) result = writeWhole(file, data);
    if (!CloseHandle(file) && result == 0) result = GetLastError();
    return static_cast<int>(result);
}

}  // namespace tarvik
