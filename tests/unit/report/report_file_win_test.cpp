#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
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
using testing::StoreBlock;
using testing::TestBlock;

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
        EXPECT_EQ(WriteReportFile(c.path, TestBlock(), data), c.code) << c.what;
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
    EXPECT_EQ(WriteReportFile(path.string(), TestBlock(), data), ERROR_SHARING_VIOLATION);
    CloseHandle(held);
    EXPECT_EQ(ReadFileBytes(path.string()), std::vector<std::uint8_t>{'x'});
}

// Only the files named here, and none of a failed or finished save's own.
std::vector<std::string> FolderListing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ReportFileWinTest, AnOldReportIsReplacedWholeOrKeptAsItWas) {
    const std::filesystem::path path = folder.path() / "report.txt";
    std::ofstream(path, std::ios::binary) << std::string(500, 'o');
    const auto data = PatternBytes(10, 3);

    // Another program reads the old report, letting others read and write it but not remove
    // it: the complete new report cannot take its place, and the old one stays whole.
    const HANDLE reader =
        CreateFileW(path.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_NE(WriteReportFile(path.string(), TestBlock(), data), 0);
    CloseHandle(reader);
    EXPECT_EQ(ReadFileBytes(path.string()), std::vector<std::uint8_t>(500, 'o'));
    EXPECT_EQ(FolderListing(folder.path()), std::vector<std::string>{"report.txt"});

    ASSERT_EQ(WriteReportFile(path.string(), TestBlock(), data), 0);
    EXPECT_EQ(ReadFileBytes(path.string()).size(), 64u + data.size()) << "nothing of the old left";
    EXPECT_EQ(FolderListing(folder.path()), std::vector<std::string>{"report.txt"});
}

TEST_F(ReportFileWinTest, ANewReportNeverReplacesAFile) {
    const std::filesystem::path path = folder.path() / "report.txt";
    const auto data = PatternBytes(10, 4);
    ASSERT_EQ(WriteReportFile(path.string(), TestBlock(), data, ExistingFile::Keep), 0);
    EXPECT_EQ(ReadFileBytes(path.string()).size(), 74u);

    std::ofstream(path, std::ios::binary | std::ios::trunc) << "keep";
    EXPECT_EQ(WriteReportFile(path.string(), TestBlock(), data, ExistingFile::Keep), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(ReadFileBytes(path.string()), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(FolderListing(folder.path()), std::vector<std::string>{"report.txt"});
    EXPECT_NE(WriteReportFile(folder.File("no/such/folder/report.txt"), TestBlock(), data, ExistingFile::Keep), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "no"));
}

TEST_F(ReportFileWinTest, TakesItsNameInUtf8) {
    const std::string name = "Test_Report_\xC3\xA4\xE2\x9C\x93.txt";  // "Test_Report_ä✓.txt"
    const std::uint8_t data[] = {7};
    // Joined as bytes: a std::filesystem::path would read them in the ANSI code page.
    ASSERT_EQ(WriteReportFile(folder.path().string() + "/" + name, TestBlock(), data), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / L"Test_Report_\u00E4\u2713.txt"));
}

}  // namespace
}  // namespace tarvik
