// One running copy per user session on Windows: a named mutex in the session's namespace, held
// (never released or closed) until the process ends, when the system drops it however the
// process ends.
#include <windows.h>

#include "platform/single_instance.h"
#include "platform/win/wide_text.h"

namespace tarvik {

SingleInstanceResult AcquireSingleInstanceLock(std::string_view name) {
    const std::wstring wide = Widen(name);
    if (wide.empty()) return SingleInstanceResult::Failed;
    const HANDLE mutex = CreateMutexW(nullptr, TRUE, wide.c_str());
    const DWORD error = GetLastError();
    if (mutex == nullptr) return SingleInstanceResult::Failed;
    if (error == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return SingleInstanceResult::AlreadyExists;
    }
    return SingleInstanceResult::Acquired;  // the handle stays open: the mutex lives as we do
}

}  // namespace tarvik
