#include "sim/flash_model.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tarvik::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class FlashFileTest : public ::testing::Test {
  protected:
    tarvik::testing::TempFolder temp_{"tarvik-flash-file"};
    std::string dir_ = temp_.path().string();
    std::string path_ = temp_.File("flash.bin");
};

TEST_F(FlashFileTest, AFileAnotherModelKeepsIsRefusedUntouched) {
    FlashModel first;
    ASSERT_EQ(first.keepInFile(path_), 0);
    const std::uint8_t marker[] = {0x12, 0x34};
    first.load(kInfoBlockAddress, marker, sizeof marker);
    const Bytes before = FileBytes(path_);
    ASSERT_EQ(before.size(), kFlashSize);

    FlashModel second;
    EXPECT_EQ(second.keepInFile(path_), EWOULDBLOCK);
    EXPECT_EQ(FileBytes(path_), before) << "the refused model changed the file";
    EXPECT_EQ(FlashFileProblem(EWOULDBLOCK),
              "another simulated adapter keeps its flash in that file");

    // The second model works on from memory.
    second.load(kInfoBlockAddress, marker, sizeof marker);
    EXPECT_EQ(second.read(kInfoBlockAddress, 2), Bytes(marker, marker + 2));
}

TEST_F(FlashFileTest, AFileIsFreeAgainOnceItsModelIsGone) {
    {
        FlashModel first;
        ASSERT_EQ(first.keepInFile(path_), 0);
    }
    FlashModel second;
    EXPECT_EQ(second.keepInFile(path_), 0);
}

// A file system without room for the file: refused with ENOSPC when the file is made. Before,
// the file was made sparse and the first write into its mapping killed the process (SIGBUS).
// Needs a small tmpfs of its own, in a mount namespace of a child process (root only).
TEST_F(FlashFileTest, AFileSystemWithoutRoomRefusesTheFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=64k") != 0) {
            ::_exit(3);
        }
        FlashModel flash;
        const std::int32_t result = flash.keepInFile(path_);
        // Wherever the flash is now, writing into it must not kill the process.
        const std::uint8_t zero[64] = {};
        flash.program(kFlashBase, zero, sizeof zero);
        flash.program(kFlashBase + kFlashSize - sizeof zero, zero, sizeof zero);
        ::_exit(result == ENOSPC ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: no tmpfs could be made; 4: the file was not refused";
}

}  // namespace
}  // namespace tarvik::sim
