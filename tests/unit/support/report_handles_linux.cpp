#include <fcntl.h>
#include <poll.h>

#include "support/report_handles.h"

namespace tarvik::test {

bool ReportHandleIsOpen(ReportHandle handle) {
    return ::fcntl(static_cast<int>(handle), F_GETFD) != -1;
}

bool ReportHandleReadable(ReportHandle handle, int timeoutMs) {
    pollfd ready{static_cast<int>(handle), POLLIN, 0};
    return ::poll(&ready, 1, timeoutMs) == 1 && (ready.revents & POLLIN) != 0;
}

}  // namespace tarvik::test
