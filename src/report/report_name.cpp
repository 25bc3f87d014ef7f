#include "report/report_name.h"

#include <cstdio>

namespace tarvik {

std::string DefaultReportName(const LocalDate& date) {
    // Three ints of at most 11 characters each and the fixed text fit easily.
    char name[64];
    std::snprintf(name, sizeof name, "Test_Report_%d-%d-%d.txt", date.month, date.day, date.year);
    return name;
}

}  // namespace tarvik
