#include "report/report_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>

#include "link/adapter_link.h"
#include "report_test_support.h"

namespace tarvik {
namespace {

using testing::PatternBytes;
using testing::ReadFileBytes;
using testing::TempFolder;

void StoreBlock(const std::vector<std::uint8_t>& bytes) {
    std::uint8_t block[kDeviceInfoBlockSize];
    std::copy_n(bytes.begin(), kDeviceInfoBlockSize, block);
    StoreDeviceInfoBlock(block);
}

std::vector<std::uint8_t> FilledBlock(std::uint8_t value) {
    return std::vector<std::uint8_t>(kDeviceInfoBlockSize, value);
}

std::vector<std::uint8_t> PatternBlock(std::uint32_t seed) {
    return PatternBytes(kDeviceInfoBlockSize, seed);
}

class ReportFileTest : public ::testing::Test {
protected:
    void TearDown() override { InitLinkBuffers(); }
    TempFolder folder;
};

struct ContentCase {
    std::size_t length;
    std::vector<std::uint8_t> block;
};

TEST_F(ReportFileTest, IsTheBlockFollowedByEveryDataByte) {
    // Lengths around the 10,240-byte report that fits one composition buffer, and the largest
    // the adapter can announce.
    const ContentCase cases[] = {
        {1, PatternBlock(0x1234)},     {10176, PatternBlock(0x51)}, {10177, PatternBlock(0x77)},
        {65535, PatternBlock(0x99)}, {100, FilledBlock(0xFF)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        StoreBlock(c.block);
        const auto data = PatternBytes(c.length, static_cast<std::uint32_t>(c.length));
        const std::string path = folder.File("report.txt");

        ASSERT_EQ(WriteReportFile(path, data), 0);

        std::vector<std::uint8_t> expected = c.block;
        expected.insert(expected.end(), data.begin(), data.end());
        const auto written = ReadFileBytes(path);
        ASSERT_EQ(written.size(), c.length + 64);
        EXPECT_TRUE(written == expected);
    }
}

TEST_F(ReportFileTest, TakesTheBlockStoredLast) {
    const auto data = PatternBytes(10, 3);
    StoreBlock(PatternBlock(0xAAAA));
    const auto latest = PatternBlock(0xBBBB);
    StoreBlock(latest);
    const std::string path = folder.File("report.txt");
    ASSERT_EQ(WriteReportFile(path, data), 0);
    const auto written = ReadFileBytes(path);
    ASSERT_GE(written.size(), 64u);
    EXPECT_TRUE(std::equal(written.begin(), written.begin() + 64, latest.begin()));
}

TEST_F(ReportFileTest, CutsALongerExistingFile) {
    const std::string path = folder.File("old.txt");
    {
        std::ofstream old(path, std::ios::binary);
        const std::vector<char> junk(100000, '\xEE');
        old.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    StoreBlock(FilledBlock(0x00));
    const std::uint8_t data[] = {0x42};

    ASSERT_EQ(WriteReportFile(path, data), 0);

    std::vector<std::uint8_t> expected(64, 0x00);
    expected.push_back(0x42);
    EXPECT_TRUE(ReadFileBytes(path) == expected);
}

TEST_F(ReportFileTest, CreatesTheFileAsAnOrdinarySavedFile) {
    const struct {
        mode_t umask;
        mode_t mode;
    } cases[] = {{0, 0666}, {022, 0644}, {077, 0600}};
    const std::uint8_t data[] = {1};
    for (const auto& c : cases) {
        const mode_t previous = umask(c.umask);
        const std::string path = folder.File("mode-" + std::to_string(c.mode) + ".txt");
        const int result = WriteReportFile(path, data);
        umask(previous);
        ASSERT_EQ(result, 0);
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.mode) << "umask " << c.umask;
    }
}

TEST_F(ReportFileTest, TellsTheSystemCodeOfAFailure) {
    const std::string plainFile = folder.File("plain");
    std::ofstream(plainFile).put('x');
    const struct {
        const char* what;
        std::string path;
        int code;
    } cases[] = {
        {"missing folder", folder.File("no/such/folder/report.txt"), ENOENT},
        {"a directory as the path", folder.path().string(), EISDIR},
        {"a file as the folder", plainFile + "/report.txt", ENOTDIR},
        {"a full device", "/dev/full", ENOSPC},
    };
    const auto data = PatternBytes(1000, 5);
    for (const auto& c : cases) {
        EXPECT_EQ(WriteReportFile(c.path, data), c.code) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "no"));
}

TEST_F(ReportFileTest, TellsAFolderWithoutWritePermission) {
    const auto locked = folder.path() / "locked";
    std::filesystem::create_directory(locked);
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_exec);
    // Root (or anything holding CAP_DAC_OVERRIDE) writes into the folder regardless.
    const std::string probe = (locked / "probe").string();
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        close(fd);
        GTEST_SKIP() << "running as root: file permissions are not enforced, so a folder "
                        "without write permission cannot be provoked";
    }
    const std::uint8_t data[] = {1, 2, 3};
    EXPECT_EQ(WriteReportFile((locked / "report.txt").string(), data), EACCES);
}

TEST_F(ReportFileTest, KeepsWhatAPartialWriteLeftAndTellsTheError) {
    // A file size limit lets the first write through in part and fails the next with EFBIG.
    struct sigaction ignore {};
    struct sigaction previousAction {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previousAction), 0);
    rlimit previousLimit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
    rlimit limit = previousLimit;
    limit.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);

    const auto block = PatternBlock(0x5150);
    StoreBlock(block);
    const auto data = PatternBytes(5000, 9);
    const std::string path = folder.File("limited.txt");
    const int result = WriteReportFile(path, data);

    setrlimit(RLIMIT_FSIZE, &previousLimit);
    sigaction(SIGXFSZ, &previousAction, nullptr);

    EXPECT_EQ(result, EFBIG);
    std::vector<std::uint8_t> expected = block;
    expected.insert(expected.end(), data.begin(), data.begin() + (1000 - 64));
    EXPECT_TRUE(ReadFileBytes(path) == expected);
}

}  // namespace
}  // namespace tarvik
