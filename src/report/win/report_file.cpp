// The test report file on Windows: CreateFileW and synchronous WriteFile into a new file beside
// the report, moved into place (MoveFileExW) only when complete, so that a failed save leaves
// nothing under the report's name and an old report as it was.
#include <windows.h>

#include <cwchar>

#include "platform/win/long_path.h"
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

// Creates (or cuts) the file and writes the report into it. With `flush` the bytes are on the
// disk before the file is closed, for a file that is about to take another one's place.
DWORD writeReport(const std::wstring& path, InfoBlock block, std::span<const std::uint8_t> data,
                  bool flush) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();

    // The block and the data go out as they lie, so no report of any length is ever composed in
    // a buffer too small for it. The error is taken at the failing write, before the close can
    // change the thread's last error.
    DWORD result = writeWhole(file, block);
    if (result == 0) result = writeWhole(file, data);
    if (result == 0 && flush && !FlushFileBuffers(file)) result = GetLastError();
    if (!CloseHandle(file) && result == 0) result = GetLastError();
    return result;
}

// The folder a path names its file in, as a path of its own.
std::wstring folderOf(const std::wstring& path) {
    const auto cut = path.find_last_of(L"\\/");
    const bool drive = path.size() >= 2 && path[1] == L':';
    if (cut == std::wstring::npos) return drive ? path.substr(0, 2) : L".";
    if (cut == 0 || (drive && cut == 2)) return path.substr(0, cut + 1);
    return path.substr(0, cut);
}

// A new, empty file of a name of its own in `path`'s folder, so that moving it to `path` never
// crosses volumes: "trv", four hex digits and ".tmp", as the system's temporary names.
// (GetTempFileNameW takes no folder of MAX_PATH - 14 characters or more and writes into a buffer
// of MAX_PATH; this takes a folder of any length.) Returns 0 or the error code.
DWORD makeFileBeside(const std::wstring& path, std::wstring* temporary) {
    std::wstring folder = folderOf(path);
    // "C:" names the drive's current folder, "C:\" its root: neither takes another separator.
    if (folder.back() != L'\\' && folder.back() != L'/' && folder.back() != L':') folder += L'\\';
    const unsigned start = GetCurrentProcessId() * 2654435761u + GetTickCount();
    for (unsigned step = 0; step <= 0xFFFFu; ++step) {
        wchar_t digits[5] = {};
        std::swprintf(digits, 5, L"%04X", (start + step) & 0xFFFFu);
        std::wstring name = folder + L"trv" + digits + L".tmp";
        const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            *temporary = std::move(name);
            return 0;
        }
        if (const DWORD error = GetLastError(); error != ERROR_FILE_EXISTS) {
            // A folder that is not there (or is a file) gives what creating the report itself
            // gives, as the window program has always said it.
            const DWORD attributes = GetFileAttributesW(folderOf(path).c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES ||
                (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                return ERROR_PATH_NOT_FOUND;
            }
            return error;
        }
    }
    return ERROR_FILE_EXISTS;
}

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Writes the report into a new file beside `target` and moves it there only when it is complete,
// without replacing a file: one that is there, or appears meanwhile, gives ERROR_ALREADY_EXISTS
// and stays as it was. Nothing is left behind on failure.
DWORD writeNew(const std::wstring& target, InfoBlock block, std::span<const std::uint8_t> data) {
    std::wstring temporary;
    if (const DWORD made = makeFileBeside(target, &temporary); made != 0) return made;
    DWORD result = writeReport(temporary, block, data, true);
    // Without MOVEFILE_REPLACE_EXISTING the move fails on a file that is there already.
    if (result == 0 && !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        result = GetLastError();
    }
    if (result != 0) DeleteFileW(temporary.c_str());
    return result;
}

// Replaces the file at `target` with the report, written beside it; the old file stays as it was
// on failure.
DWORD replaceExisting(const std::wstring& target, InfoBlock block,
                      std::span<const std::uint8_t> data) {
    // Opened as for overwriting it, to find out whether the user may: a folder, a read-only
    // file or one another program holds is refused here with the system's code, untouched.
    const HANDLE old = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (old == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(old);

    std::wstring temporary;
    if (makeFileBeside(target, &temporary) != 0) {
        // A folder that takes no new file: the file the user may write is overwritten in place.
        return writeReport(target, block, data, false);
    }
    DWORD result = writeReport(temporary, block, data, true);
    // The new file takes the old one's name in one step. (ReplaceFileW would also carry the old
    // file's attributes over, but leaves a file of its own behind when it fails under Wine.)
    if (result == 0 &&
        !MoveFileExW(temporary.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        result = GetLastError();
    }
    if (result != 0) DeleteFileW(temporary.c_str());
    return result;
}

}  // namespace

int WriteReportFile(const std::string& path, InfoBlock block, std::span<const std::uint8_t> data,
                    ExistingFile existing) {
    const std::wstring target = SystemPath(path);
    if (target.empty()) return ERROR_PATH_NOT_FOUND;
    if (exists(target)) {
        if (existing == ExistingFile::Keep) return ERROR_ALREADY_EXISTS;
        return static_cast<int>(replaceExisting(target, block, data));
    }
    const DWORD result = writeNew(target, block, data);
    // A file that appeared meanwhile is replaced when replacing was asked for.
    if (result == ERROR_ALREADY_EXISTS && existing == ExistingFile::Replace) {
        return static_cast<int>(replaceExisting(target, block, data));
    }
    return static_cast<int>(result);
}

}  // namespace tarvik
