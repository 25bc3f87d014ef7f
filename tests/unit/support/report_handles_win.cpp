/*
 * Answers the questions through Win32 calls, with the object's type as its identity and a peek
 * repeated every millisecond as the wait.
 */
#include <windows.h>

#include <chrono>
#include <thread>

#include "support/report_handles.h"

namespace tarvik::test {

bool ReportHandleIsOpen(ReportHandle handle) {
    DWORD flags = 0;
    return GetHandleInformation(reinterpret_cast<HANDLE>(handle), &flags) != FALSE;
}

ReportHandleIdentity IdentifyReportHandle(ReportHandle handle) {
    if (!ReportHandleIsOpen(handle)) return {};
    return {0, GetFileType(reinterpret_cast<HANDLE>(handle))};
}

bool ReportHandleStillOpen(ReportHandle handle, const ReportHandleIdentity& identity) {
    // The open check is needed: a closed handle's identity is all zero and would equal a default
    // one.
    return ReportHandleIsOpen(handle) && IdentifyReportHandle(handle) == identity;
}

// Only the report pipe's host ends are asked: a named pipe tells what waits in it.
bool ReportHandleReadable(ReportHandle handle, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        DWORD waiting = 0;
        if (!PeekNamedPipe(reinterpret_cast<HANDLE>(handle), nullptr, 0, nullptr, &waiting,
                           nullptr)) {
            // A failed peek, as on a broken pipe, ends the wait at once.
            return false;
        }
        if (waiting > 0) return true;
        // Tested after the peek, so a timeout of 0 still looks once.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace tarvik::test
