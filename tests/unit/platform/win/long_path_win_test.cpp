/*
 * Checks the text SystemPath returns for paths of different lengths and spellings. One table pairs
 * each UTF-8 input with the exact wide string expected, and a mismatch is reported with the case's
 * description.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/win/long_path.h"

// Which paths take the long form, and what it looks like.
namespace tarvik {
namespace {

TEST(SystemPathTest, LongPathsTakeTheLongFormAndShortOnesStayAsGiven) {
    // The length is 3 + 120 + 1 + 120 + 1 + 60 + 4 = 309 characters, beyond the 260 of MAX_PATH.
    const std::string deep = "C:\\" + std::string(120, 'a') + "\\" + std::string(120, 'b') +
                             "\\" + std::string(60, 'c') + ".txt";
    // Copying char by char widens correctly only because deep is pure ASCII.
    const std::wstring deepWide(deep.begin(), deep.end());
    const std::string share = "\\\\server\\share\\" + std::string(300, 's');
    const struct {
        const char* what;
        std::string path;
        std::wstring expected;
    } cases[] = {
        {"a short relative name", "report.txt", L"report.txt"},
        {"a short path with slashes", "C:/users/report.txt", L"C:/users/report.txt"},
        {"a device name", "NUL", L"NUL"},
        {"a long absolute path", deep, L"\\\\?\\" + deepWide},
        {"a long path with slashes and dots",
         "C:/" + std::string(120, 'a') + "/./" + std::string(120, 'b') + "/x/../" +
             std::string(60, 'c') + ".txt",
         L"\\\\?\\" + deepWide},
        {"a long path on a share", share,
         L"\\\\?\\UNC\\server\\share\\" + std::wstring(300, L's')},
        {"a path in the long form already", "\\\\?\\C:\\x", L"\\\\?\\C:\\x"},
        {"text that is not UTF-8", "C:\\report-\xFF.txt", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(SystemPath(c.path), c.expected) << c.what;
}

}  // namespace
}  // namespace tarvik
