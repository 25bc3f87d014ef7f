#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "link/adapter_link.h"
#include "report/report_file.h"
#include "report_test_support.h"

// How the report file fails on Windows, and its name in UTF-8; report_file_content_test.cpp
// checks what it holds.
namespace tarvik {
namespace {

using testing::PatternBytes;
using testing::ReadFileBytes;
using testing::TempFolder;

class ReportFileWinTest : public ::testing::Test {
protected:
    void TearDown() override { InitLinkBuffers(); }
    TempFolder folder;
};

TEST_F(ReportFileWinTest, TellsTheSystemCodeOfAFailure) {
    const std::string plainFile = folder.File("plain");
    std::ofstream(plainFile).put('x');
    const struct {
        const char* what;
        std::string path;
        int code;
    } cases[] = {
        {"missing folder", folder.File("no/such/folder/report.txt"), ERROR_PATH_NOT_FOUND},
        {"a folder as the path", folder.path().string(), ERROR_ACCESS_DENIED},
        {"a file as the folder", plainFile + "/report.txt", ERROR_PATH_NOT_FOUND},
        {"a path that is not UTF-8", folder.path().string() + "/report-\xFF.txt",
         ERROR_PATH_NOT_FOUND},
    };
    const auto data = PatternBytes(1000, 5);
    for (const auto& c : cases) {
        EXPECT_EQ(WriteReportFile(c.path, data), c.code) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "no"));
}

TEST_F(ReportFileWinTest, AFileAnotherProgramHoldsIsASharingViolation) {
    const std::filesystem::path path = folder.path() / "held.txt";
    std::ofstream(path).put('x');
    // Held the way an editor holds a file it has open: reading, sharing nothing.
    const HANDLE held = CreateFileW(path.wstring().c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::uint8_t data[] = {1, 2, 3};
    EXPECT_EQ(WriteReportFile(path.string(), data), ERROR_SHARING_VIOLATION);
    CloseHandle(held);
    EXPECT_EQ(ReadFileBytes(path.string()), std::vector<std::uint8_t>{'x'});
}

TEST_F(ReportFileWinTest, TakesItsNameInUtf8) {
    const std::string name = "Test_Report_\xC3\xA4\xE2\x9C\x93.txt";  // "Test_Report_ä✓.txt"
    const std::uint8_t data[] = {7};
    // Joined as bytes: a std::filesystem::path would read them in the ANSI code page.
    ASSERT_EQ(WriteReportFile(folder.path().string() + "/" + name, data), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / L"Test_Report_\u00E4\u2713.txt"));
}

}  // namespace
}  // namespace tarvik
