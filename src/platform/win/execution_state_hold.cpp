/*
 * Keeps the system awake between begin() and end() by setting and clearing the thread's execution
 * state; held_ makes an end() without a hold do nothing.
 */
#include "platform/win/execution_state_hold.h"

#include <windows.h>

namespace tarvik {

std::int32_t ExecutionStateHold::begin(WindowHandle, std::string* why) {
    end();
    // The previous state comes back; 0 means the call failed.
    if (SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED) == 0) {
        // Read before the string is built, as later calls may overwrite the thread's last error.
        const DWORD error = GetLastError();
        *why = "SetThreadExecutionState failed (" + std::to_string(error) + ")";
        // The caller takes 0 for success, so a failure that left no error code returns
        // ERROR_INVALID_FUNCTION instead.
        return error != 0 ? static_cast<std::int32_t>(error) : ERROR_INVALID_FUNCTION;
    }
    held_ = true;
    return 0;
}

void ExecutionStateHold::end() {
    if (!held_) return;
    SetThreadExecutionState(ES_CONTINUOUS);
    held_ = false;
}

}  // namespace tarvik
