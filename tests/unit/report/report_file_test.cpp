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

// How the report file fails on Linux; report_file_content_test.cpp checks what it holds.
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

std::vector<std::uint8_t> PatternBlock(std::uint32_t seed) {
    return PatternBytes(kDeviceInfoBlockSize, seed);
}

class ReportFileTest : public ::testing::Test {
protected:
    void TearDown() override { InitLinkBuffers(); }
    TempFolder folder;
};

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
