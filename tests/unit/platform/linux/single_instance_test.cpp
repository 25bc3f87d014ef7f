#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace tarvik {
namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1); }

    // Result of trying the lock in a child process: 0 acquired, 1 already exists, 2 failed.
    static int tryInChild(const char* name) {
        const pid_t pid = fork();
        if (pid == 0) _exit(static_cast<int>(AcquireSingleInstanceLock(name)));
        int status = 0;
        waitpid(pid, &status, 0);
        return WEXITSTATUS(status);
    }

    testing::TempFolder temp_{"single-instance-test"};
    std::filesystem::path dir_ = temp_.path();
};

TEST_F(SingleInstanceTest, SecondCopyIsToldWhileTheFirstLivesAndNotAfter) {
    // The first copy is a child that ends at once: its lock dies with it.
    EXPECT_EQ(tryInChild(" Tarvik Mutex for Only Run"), 0);
    EXPECT_EQ(AcquireSingleInstanceLock(" Tarvik Mutex for Only Run"),
              SingleInstanceResult::Acquired);
    EXPECT_EQ(tryInChild(" Tarvik Mutex for Only Run"), 1);
    EXPECT_EQ(tryInChild("another name"), 0);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "Tarvik-Mutex-for-Only-Run.lock"));
}

TEST_F(SingleInstanceTest, ASharedRuntimeDirectoryIsNotUsed) {
    std::filesystem::permissions(dir_, std::filesystem::perms::all);  // world-writable
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    EXPECT_EQ(tryInChild("world writable"), 0);  // falls back to the private directory
    EXPECT_FALSE(std::filesystem::exists(dir_ / "world-writable.lock"));
}

}  // namespace
}  // namespace tarvik
