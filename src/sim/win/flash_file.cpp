// The flash model's file on Windows: a view of a file mapping. The file stays open without
// write sharing for as long as the model keeps it, which locks out every other writer; it may
// still be read, renamed or deleted, as on Linux.
#include <windows.h>

#include <cstring>
#include <system_error>

#include "platform/win/long_path.h"
#include "sim/flash_model.h"

namespace tarvik::sim {

std::string FlashFileProblem(std::int32_t error) {
    if (error == ERROR_SHARING_VIOLATION) {
        return "another simulated adapter keeps its flash in that file";
    }
    return std::system_category().message(error);
}

FlashModel::~FlashModel() {
    if (mapping_ != nullptr) UnmapViewOfFile(mapping_);
    if (file_ != -1) CloseHandle(reinterpret_cast<HANDLE>(file_));
}

std::int32_t FlashModel::keepInFile(const std::string& path) {
    // Opened without truncation: the file may be another adapter's, which must stay as it is.
    const HANDLE file = CreateFileW(SystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE) return static_cast<std::int32_t>(GetLastError());
    // The mapping's size makes the file that long and takes its room now.
    const HANDLE section =
        CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, kFlashSize, nullptr);
    DWORD error = section == nullptr ? GetLastError() : 0;
    void* view = nullptr;
    if (section != nullptr) {
        view = MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, kFlashSize);
        if (view == nullptr) error = GetLastError();
        CloseHandle(section);  // the view keeps the section
    }
    if (view == nullptr) {
        CloseHandle(file);
        return static_cast<std::int32_t>(error);
    }
    std::memcpy(view, bytes_, kFlashSize);
    if (mapping_ != nullptr) UnmapViewOfFile(mapping_);
    if (file_ != -1) CloseHandle(reinterpret_cast<HANDLE>(file_));
    mapping_ = view;
    file_ = reinterpret_cast<std::intptr_t>(file);
    bytes_ = static_cast<std::uint8_t*>(view);
    return 0;
}

}  // namespace tarvik::sim
