#pragma once

#include <string>

// The name the save dialog offers for a new test report.
namespace tarvik {

// A calendar date: year (e.g. 2016), month 1-12, day 1-31.
struct LocalDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

// Today in the local time zone.
LocalDate TodayLocalDate();

// "Test_Report_<month>-<day>-<year>.txt" with plain decimal numbers, no leading zeros.
std::string DefaultReportName(const LocalDate& date);

}  // namespace tarvik
