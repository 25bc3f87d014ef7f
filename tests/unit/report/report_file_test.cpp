#include "report/report_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sys/wait.h>

#include <functional>
#include <thread>

#include "link/adapter_link.h"
#include "report_test_support.h"

// How the report file fails on Linux; report_file_content_test.cpp checks what it holds.
namespace tarvik {
namespace {

using testing::FilledBlock;
using testing::PatternBlock;
using testing::PatternBytes;
using testing::StoreBlock;
using testing::TestBlock;
using testing::ReadFileBytes;
using testing::TempFolder;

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
        const int result = WriteReportFile(path, TestBlock(), data);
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
        {"a device", "/dev/full", kNotARegularFile},
    };
    const auto data = PatternBytes(1000, 5);
    for (const auto& c : cases) {
        EXPECT_EQ(WriteReportFile(c.path, TestBlock(), data), c.code) << c.what;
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
    EXPECT_EQ(WriteReportFile((locked / "report.txt").string(), TestBlock(), data), EACCES);
}

// A failed save once left the report cut short under the chosen name, where the inspector then
// took it for a whole report. It tells the error and leaves nothing at all.
TEST_F(ReportFileTest, AFailedNewFileLeavesNothingAndTellsTheError) {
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
    const int result = WriteReportFile(path, TestBlock(), data);

    setrlimit(RLIMIT_FSIZE, &previousLimit);
    sigaction(SIGXFSZ, &previousAction, nullptr);

    EXPECT_EQ(result, EFBIG);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "something was left behind";
}

// Saving onto a FIFO once blocked the window for good (an open for writing waits for a reader)
// or, with a reader, wrote the report into it. Such paths are refused, without waiting, and left
// as they were.
TEST_F(ReportFileTest, RefusesAFifoWithoutWaiting) {
    const std::string fifo = folder.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto data = PatternBytes(100, 1);
    for (const bool withReader : {false, true}) {
        SCOPED_TRACE(withReader ? "with a reader" : "without a reader");
        const int reader = withReader ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        // On a thread of its own, so that a write that blocks fails the test instead of hanging
        // it; the thread is left behind then.
        auto outcome = std::make_shared<std::promise<int>>();
        std::thread([outcome, fifo, data] {
            outcome->set_value(WriteReportFile(fifo, TestBlock(), data));
        }).detach();
        auto result = outcome->get_future();
        ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready)
            << "the save blocked";
        EXPECT_EQ(result.get(), kNotARegularFile);
        if (reader >= 0) {
            std::uint8_t byte;
            EXPECT_EQ(read(reader, &byte, 1), 0) << "something was written into the FIFO";
            close(reader);
        }
        struct stat info {};
        ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
    }
}

// A failed overwrite (here a file size limit, as a full disk would) once left the earlier file
// cut short. The old file stays whole, and nothing is left beside it.
TEST_F(ReportFileTest, AFailedOverwriteKeepsTheOldFile) {
    const std::string path = folder.File("earlier.txt");
    const auto earlier = PatternBytes(300, 77);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(earlier.data()),
               static_cast<std::streamsize>(earlier.size()));

    struct sigaction ignore {};
    struct sigaction previousAction {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previousAction), 0);
    rlimit previousLimit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
    rlimit limit = previousLimit;
    limit.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const int result = WriteReportFile(path, TestBlock(), PatternBytes(5000, 9));
    setrlimit(RLIMIT_FSIZE, &previousLimit);
    sigaction(SIGXFSZ, &previousAction, nullptr);

    EXPECT_EQ(result, EFBIG);
    EXPECT_TRUE(ReadFileBytes(path) == earlier);
    const auto left = std::distance(std::filesystem::directory_iterator(folder.path()),
                                    std::filesystem::directory_iterator());
    EXPECT_EQ(left, 1) << "a partial file was left beside the old one";
}

TEST_F(ReportFileTest, AnOverwriteKeepsTheFilesPermissionsAndLinks) {
    const std::string real = folder.File("real.txt");
    const std::string link = folder.File("link.txt");
    std::ofstream(real) << "earlier";
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    ASSERT_EQ(symlink("real.txt", link.c_str()), 0);
    StoreBlock(FilledBlock(0x11));
    const std::uint8_t data[] = {0x22};

    for (const std::string& path : {real, link}) {
        SCOPED_TRACE(path);
        ASSERT_EQ(WriteReportFile(path, TestBlock(), data), 0);
        std::vector<std::uint8_t> expected(64, 0x11);
        expected.push_back(0x22);
        EXPECT_TRUE(ReadFileBytes(real) == expected);
        struct stat info {};
        ASSERT_EQ(stat(real.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        ASSERT_EQ(lstat(link.c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced";
    }
}

// Runs `check` as an ordinary user (root writes wherever it likes). Returns what it returns.
int AsOrdinaryUser(const std::function<int()>& check) {
    if (geteuid() != 0) return check();
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(255);
        _exit(check() & 0xFF);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

std::vector<std::string> Listing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Replacing keeps what the user set on the old file and refuses what overwriting it would: a
// private report stays private, a read-only one stays as it is (EACCES, "Save File
// Failure(13)"), whichever way the caller asks.
TEST_F(ReportFileTest, AReplacedFileKeepsItsPermissionsAndAReadOnlyOneIsRefused) {
    ASSERT_EQ(chmod(folder.path().c_str(), 0777), 0);
    StoreBlock(FilledBlock(0x33));
    const std::uint8_t data[] = {0x44};
    const struct {
        mode_t mode;
        int result;
    } cases[] = {{0600, 0}, {0640, 0}, {0666, 0}, {0444, EACCES}, {0400, EACCES}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string path = folder.File("r" + std::to_string(c.mode) + ".txt");
        std::ofstream(path) << "earlier";
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        EXPECT_EQ(AsOrdinaryUser([&] { return WriteReportFile(path, TestBlock(), data); }),
                  c.result);
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        EXPECT_EQ(ReadFileBytes(path).size(), c.result == 0 ? 65u : 7u);
    }
    for (const std::string& name : Listing(folder.path())) {
        EXPECT_NE(name[0], '.') << "left behind: " << name;
    }
}

// The file beside the report has a short name of its own, so a report whose name is as long as
// the file system allows is written and replaced too; without replacing, an existing file stays.
TEST_F(ReportFileTest, ANameAsLongAsTheFileSystemAllowsIsWrittenAndReplaced) {
    StoreBlock(PatternBlock(0x7E));
    const auto data = PatternBytes(200, 3);
    for (const std::size_t length : {std::size_t{243}, std::size_t{250}, std::size_t{255}}) {
        SCOPED_TRACE(length);
        const std::string name(length, 'r');
        const std::string path = folder.File(name);
        EXPECT_EQ(WriteReportFile(path, TestBlock(), data, ExistingFile::Keep), 0);
        EXPECT_EQ(WriteReportFile(path, TestBlock(), data, ExistingFile::Keep), EEXIST);
        EXPECT_EQ(WriteReportFile(path, TestBlock(), data, ExistingFile::Replace), 0);
        EXPECT_EQ(ReadFileBytes(path).size(), 264u);
        EXPECT_EQ(Listing(folder.path()), std::vector<std::string>{name});
        std::filesystem::remove(path);
    }
}

}  // namespace
}  // namespace tarvik
