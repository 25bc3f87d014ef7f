/*
 * Reads a whole file up to a limit and writes one out, both on UTF-8 paths widened for the system.
 * Each function returns 0 on success or a Win32 error code. The handle is closed on every path
 * after a successful open.
 */
#include "cli/inspect_files.h"

#include <windows.h>

#include <algorithm>

#include "platform/win/wide_text.h"

namespace tarvik::cli {

const int kNotAFile = ERROR_BAD_FILE_TYPE;
const int kFileExists = ERROR_FILE_EXISTS;

// On failure to open, or when the path is a folder or a device, bytes is left untouched. After a
// read error it holds what arrived before the error.
int ReadReportBytes(const std::string& path, std::size_t limit, std::vector<std::uint8_t>* bytes) {
    const std::wstring wide = Widen(path);
    // FILE_FLAG_BACKUP_SEMANTICS opens a folder too, so that it is told apart from a missing
    // file.
    const HANDLE file =
        CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(file);
        return kNotAFile;
    }
    // One byte beyond the limit lets the caller see that a file is too long: with a limit of 100,
    // 101 bytes come back.
    bytes->resize(limit + 1);
    std::size_t got = 0;
    int error = 0;
    while (got < bytes->size()) {
        DWORD n = 0;
        if (!::ReadFile(file, bytes->data() + got, static_cast<DWORD>(bytes->size() - got), &n,
                        nullptr)) {
            // Taken before CloseHandle, which may overwrite the thread's last error.
            error = static_cast<int>(GetLastError());
        }
        if (error != 0 || n == 0) break;
        got += n;
    }
    CloseHandle(file);
    bytes->resize(got);
    return error;
}

int WriteNewFile(const std::string& path, const std::string& content, bool replace) {
    const std::wstring wide = Widen(path);
    // Without replace, CREATE_NEW checks and creates in one step, so an existing file fails with
    // ERROR_FILE_EXISTS and stays as it is.
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr,
                                    replace ? CREATE_ALWAYS : CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    std::size_t done = 0;
    int error = 0;
    while (done < content.size() && error == 0) {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1 << 20));
        if (!WriteFile(file, content.data() + done, chunk, &n, nullptr)) {
            error = static_cast<int>(GetLastError());
        }
        done += n;
    }
    CloseHandle(file);
    // A failed write leaves no partial file; with replace, the old content is gone too.
    if (error != 0) DeleteFileW(wide.c_str());
    return error;
}

}  // namespace tarvik::cli
