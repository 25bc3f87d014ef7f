// The flash model's file on Windows: a view of a file mapping, which keeps the mapping and the
// file open by itself.
#include <windows.h>

#include <cstring>

#include "platform/win/wide_text.h"
#include "sim/flash_model.h"

namespace tarvik::sim {

FlashModel::~FlashModel() {
    if (mapping_ != nullptr) UnmapViewOfFile(mapping_);
}

std::int32_t FlashModel::keepInFile(const std::string& path) {
    const HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return static_cast<std::int32_t>(GetLastError());
    // The mapping's size makes the file that long.
    const HANDLE section =
        CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, kFlashSize, nullptr);
    DWORD error = section == nullptr ? GetLastError() : 0;
    void* view = nullptr;
    if (section != nullptr) {
        view = MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, kFlashSize);
        if (view == nullptr) error = GetLastError();
        CloseHandle(section);
    }
    CloseHandle(file);
    if (view == nullptr) return static_cast<std::int32_t>(error);
    std::memcpy(view, bytes_, kFlashSize);
    if (mapping_ != nullptr) UnmapViewOfFile(mapping_);
    mapping_ = view;
    bytes_ = static_cast<std::uint8_t*>(view);
    return 0;
}

}  // namespace tarvik::sim
