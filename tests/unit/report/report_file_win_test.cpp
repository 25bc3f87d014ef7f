#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <span>

#include "link/adapter_link.h"
#include "report/report_file.h"
#include "report/save_test_report.h"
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

// A folder whose path is about `length` characters long inside `base`, made through the long
// form (the plain one stops at MAX_PATH - 12), in UTF-8 with backslashes.
std::string MakeLongFolder(const std::filesystem::path& base, std::size_t length) {
    std::wstring path = base.wstring();
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    while (path.size() < length) {
        path += L"\\" + std::wstring(40, L'd');
        if (!CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr)) return {};
    }
    std::string narrow;
    for (wchar_t c : path) narrow += static_cast<char>(c);  // the temporary folder is ASCII
    return narrow;
}

std::vector<std::uint8_t> ReadLongFile(const std::string& path) {
    const std::wstring wide = L"\\\\?\\" + std::wstring(path.begin(), path.end());
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::vector<std::uint8_t> bytes(1 << 16);
    DWORD got = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(file);
    bytes.resize(got);
    return bytes;
}

// The names in a folder of a long path (std::filesystem does not take the long form).
std::vector<std::string> LongFolderListing(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    const std::wstring pattern = L"\\\\?\\" + std::wstring(folder.begin(), folder.end()) + L"\\*";
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.emplace_back(name.begin(), name.end());
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// Removes the files of the innermost folder and the folders up to `keep` characters.
void RemoveLongFolder(std::string folder, std::size_t keep) {
    for (const std::string& name : LongFolderListing(folder)) {
        const std::string file = folder + "\\" + name;
        DeleteFileW((L"\\\\?\\" + std::wstring(file.begin(), file.end())).c_str());
    }
    while (folder.size() > keep) {
        RemoveDirectoryW((L"\\\\?\\" + std::wstring(folder.begin(), folder.end())).c_str());
        folder.resize(folder.find_last_of('\\'));
    }
}

// A report saved into an existing folder whose path is longer than the system's short limit:
// saved whole, by both roads, without a file of its own left behind (the temporary name was
// once made in a buffer of MAX_PATH characters, which such a folder overran).
TEST_F(ReportFileWinTest, SavesIntoAFolderWithALongPath) {
    const std::string longFolder = MakeLongFolder(folder.path(), 300);
    ASSERT_FALSE(longFolder.empty());
    ASSERT_GE(longFolder.size(), 300u);
    const auto data = PatternBytes(300, 8);
    const struct {
        const char* what;
        const char* name;
        bool existing;
        ExistingFile mode;
    } cases[] = {
        {"a new file", "new.txt", false, ExistingFile::Replace},
        {"over an old report", "old.txt", true, ExistingFile::Replace},
        {"a new file, never replacing", "fresh.txt", false, ExistingFile::Keep},
    };
    for (const auto& c : cases) {
        const std::string path = longFolder + "\\" + c.name;
        if (c.existing) {
            ASSERT_EQ(WriteReportFile(path, TestBlock(), PatternBytes(900, 1), ExistingFile::Keep), 0)
                << c.what;
        }
        ASSERT_EQ(WriteReportFile(path, TestBlock(), data, c.mode), 0) << c.what;
        const std::vector<std::uint8_t> saved = ReadLongFile(path);
        ASSERT_EQ(saved.size(), 64u + data.size()) << c.what;
        EXPECT_TRUE(std::equal(data.begin(), data.end(), saved.begin() + 64)) << c.what;
    }
    EXPECT_EQ(LongFolderListing(longFolder),
              (std::vector<std::string>{"fresh.txt", "new.txt", "old.txt"}));
    RemoveLongFolder(longFolder, folder.path().string().size());
}

// The window program's save road below the system's dialog (Wine's own dialog cannot take a
// path this long): the path the dialog gives is saved, or refused with the system's code in the
// "Save File Failure(n)" box.
TEST_F(ReportFileWinTest, TheWindowProgramsSaveRoadTakesALongPathOrTellsTheCode) {
    struct Answer final : SaveFileDialog {
        std::string path;
        std::optional<std::string> Run(const SaveFileRequest&) override { return path; }
    };
    const std::string longFolder = MakeLongFolder(folder.path(), 300);
    ASSERT_FALSE(longFolder.empty());
    const auto data = PatternBytes(50, 9);
    const struct {
        const char* what;
        std::string path;
        bool saved;
    } cases[] = {
        {"into a folder of 300 characters", longFolder + "\\report.txt", true},
        {"a path longer than the system takes",
         folder.path().string() + "\\" + std::string(40000, 'x') + ".txt", false},
    };
    for (const auto& c : cases) {
        Answer dialog;
        dialog.path = c.path;
        std::vector<std::string> boxes;
        const int result = SaveTestReport(
            dialog,
            [&boxes](const std::string&, const std::string& text, int) {
                boxes.push_back(text);
                return 1;
            },
            TestBlock(), data);
        if (c.saved) {
            EXPECT_EQ(result, 0) << c.what;
            EXPECT_EQ(boxes, std::vector<std::string>{"Save Successfully!"}) << c.what;
            EXPECT_EQ(ReadLongFile(c.path).size(), 64u + data.size()) << c.what;
        } else {
            EXPECT_NE(result, 0) << c.what;
            EXPECT_EQ(boxes, std::vector<std::string>{"Save File Failure(" + std::to_string(result) + ")"})
                << c.what;
        }
    }
    RemoveLongFolder(longFolder, folder.path().string().size());
}

// A path longer than any the system takes is refused with the system's code, never a crash.
TEST_F(ReportFileWinTest, APathTooLongForTheSystemIsRefused) {
    const std::string tooLong = folder.path().string() + "\\" + std::string(40000, 'x');
    const std::uint8_t data[] = {1};
    EXPECT_NE(WriteReportFile(tooLong, TestBlock(), data), 0);
    EXPECT_NE(WriteReportFile(tooLong, TestBlock(), data, ExistingFile::Keep), 0);
    EXPECT_EQ(FolderListing(folder.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace tarvik
