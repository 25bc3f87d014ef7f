/*
 * Finds a resource in the running executable and passes a pointer to its bytes, with their size,
 * to RegisterResource().
 */
#include "platform/win/module_resources.h"

#include <windows.h>

#include <cstdint>

#include "platform/resources.h"
#include "platform/win/wide_text.h"

namespace tarvik {

bool RegisterModuleResource(std::string_view type, int id) {
    const std::wstring wideType = Widen(type);
    const HMODULE module = GetModuleHandleW(nullptr);
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), wideType.c_str());
    if (found == nullptr) return false;
    const HGLOBAL loaded = LoadResource(module, found);
    const DWORD size = SizeofResource(module, found);
    // LockResource only yields a pointer into the mapped module, so no unlock or free has to
    // follow.
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) return false;
    RegisterResource(type, id, static_cast<const std::uint8_t*>(bytes), size);
    return true;
}

}  // namespace tarvik
