// The terminal program's explanations of the Win32 error codes the link and the report file give
// on Windows (cli_parts_test.cpp has the errno ones).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "cli/explanations.h"

namespace tarvik::cli {
namespace {

TEST(ExplanationsWin, WindowsErrorCodesAreExplained) {
    const struct {
        const char* line;
        const char* phrase;  // a phrase the explanation must hold
    } links[] = {
        {"Read Config: OpenDevice(5)", "another program may hold it"},
        {"OpenDevice(2)", "pulled out"},
        {"ReadFlash:Read(94,1167)", "Check the cable"},
        {"WriteFlash: Write(87,995)", "Check the cable"},
        {"ReadFlash:Read(86,32)", "Another program holds the adapter"},
        {"GetSysRunStatus:Read(258)", "did not answer in time"},
    };
    for (const auto& c : links) {
        EXPECT_NE(ExplainLinkError(c.line).find(c.phrase), std::string::npos)
            << c.line << ": " << ExplainLinkError(c.line);
    }
    // Any other code in the system's own words, which FormatMessageW gives (Windows and Wine word
    // them differently).
    const std::string other = ExplainLinkError("WriteFlash: Write(87,87)");
    EXPECT_EQ(other.rfind("System error 87 (", 0), 0u) << other;
    EXPECT_NE(other.find("arameter"), std::string::npos) << other;

    const struct {
        int code;
        const char* phrase;
    } saves[] = {
        {ERROR_ALREADY_EXISTS, "--force"},     {ERROR_FILE_EXISTS, "--force"},
        {ERROR_ACCESS_DENIED, "may not write"}, {ERROR_SHARING_VIOLATION, "has the file open"},
        {ERROR_DISK_FULL, "disk is full"},     {ERROR_HANDLE_DISK_FULL, "disk is full"},
    };
    for (const auto& c : saves) {
        EXPECT_NE(ExplainSaveFailure(c.code).find(c.phrase), std::string::npos)
            << c.code << ": " << ExplainSaveFailure(c.code);
    }
}

}  // namespace
}  // namespace tarvik::cli
