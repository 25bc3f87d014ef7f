/*
 * Reads the local date from Windows, whose months already count from 1.
 */
#include <windows.h>

#include "report/report_name.h"

namespace tarvik {

LocalDate TodayLocalDate() {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    return {local.wYear, local.wMonth, local.wDay};
}

}  // namespace tarvik
