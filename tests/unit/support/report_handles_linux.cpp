/*
 * Treats the handle as a file descriptor and asks the kernel about it: fcntl for whether it is
 * open, fstat for what it refers to, poll for waiting input.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

#include "support/report_handles.h"

namespace tarvik::test {

bool ReportHandleIsOpen(ReportHandle handle) {
    return ::fcntl(static_cast<int>(handle), F_GETFD) != -1;
}

ReportHandleIdentity IdentifyReportHandle(ReportHandle handle) {
    struct stat status {};
    if (::fstat(static_cast<int>(handle), &status) != 0) return {};
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// Checks fstat's result itself, so a closed handle never matches, not even the all-zero identity
// IdentifyReportHandle gives for one.
bool ReportHandleStillOpen(ReportHandle handle, const ReportHandleIdentity& identity) {
    struct stat status {};
    return ::fstat(static_cast<int>(handle), &status) == 0 &&
           ReportHandleIdentity{static_cast<std::uint64_t>(status.st_dev),
                                static_cast<std::uint64_t>(status.st_ino)} == identity;
}

bool ReportHandleReadable(ReportHandle handle, int timeoutMs) {
    pollfd ready{static_cast<int>(handle), POLLIN, 0};
    return ::poll(&ready, 1, timeoutMs) == 1 && (ready.revents & POLLIN) != 0;
}

}  // namespace tarvik::test
