/*
 * Turns the current time into a local calendar date.
 */
#include <ctime>

#include "report/report_name.h"

namespace tarvik {

LocalDate TodayLocalDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year 125 with tm_mon 0 gives 2025, month 1.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace tarvik
