#include "report/report_name.h"

#include <cstdio>
#include <ctime>

namespace tarvik {

LocalDate TodayLocalDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string DefaultReportName(const LocalDate& date) {
    // Three ints of at most 11 characters each and the fixed text fit easily.
    char name[64];
    std::snprintf(name, sizeof name, "Test_Report_%d-%d-%d.txt", date.month, date.day, date.year);
    return name;
}

}  // namespace tarvik
