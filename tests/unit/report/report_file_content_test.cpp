/*
 * Checks the bytes of a saved report by writing it and reading it back. Each test stores a 64-byte
 * block, passes TestBlock() and some data to WriteReportFile, and compares the file with the block
 * followed by the data. The stored block outlives a single call, so the fixture resets the link
 * buffers after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "link/adapter_link.h"
#include "report/report_file.h"
#include "report_test_support.h"

// What the report file holds, the same on every system.
namespace tarvik {
namespace {

using testing::FilledBlock;
using testing::PatternBlock;
using testing::PatternBytes;
using testing::StoreBlock;
using testing::TestBlock;
using testing::ReadFileBytes;
using testing::TempFolder;

class ReportFileContentTest : public ::testing::Test {
protected:
    void TearDown() override { InitLinkBuffers(); }
    TempFolder folder;
};

struct ContentCase {
    std::size_t length;
    std::vector<std::uint8_t> block;
};

// With the 64-byte block, 10176 data bytes make exactly 10,240 and 10177 make one more.
TEST_F(ReportFileContentTest, IsTheBlockFollowedByEveryDataByte) {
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
        // Every case reuses this path, so the last one must shrink a file of 65,599 bytes to 164.
        const std::string path = folder.File("report.txt");

        ASSERT_EQ(WriteReportFile(path, TestBlock(), data), 0);

        std::vector<std::uint8_t> expected = c.block;
        expected.insert(expected.end(), data.begin(), data.end());
        const auto written = ReadFileBytes(path);
        ASSERT_EQ(written.size(), c.length + 64);
        // Comparing inside EXPECT_TRUE keeps a failure from printing both byte vectors.
        EXPECT_TRUE(written == expected);
    }
}

TEST_F(ReportFileContentTest, TakesTheBlockStoredLast) {
    const auto data = PatternBytes(10, 3);
    StoreBlock(PatternBlock(0xAAAA));
    const auto latest = PatternBlock(0xBBBB);
    StoreBlock(latest);
    const std::string path = folder.File("report.txt");
    ASSERT_EQ(WriteReportFile(path, TestBlock(), data), 0);
    const auto written = ReadFileBytes(path);
    // Stops the test before begin() + 64 could run past a shorter file.
    ASSERT_GE(written.size(), 64u);
    EXPECT_TRUE(std::equal(written.begin(), written.begin() + 64, latest.begin()));
}

TEST_F(ReportFileContentTest, CutsALongerExistingFile) {
    const std::string path = folder.File("old.txt");
    {
        // The inner scope closes the stream, so all the junk is on disk before the report is
        // written.
        std::ofstream old(path, std::ios::binary);
        const std::vector<char> junk(100000, '\xEE');
        old.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    StoreBlock(FilledBlock(0x00));
    const std::uint8_t data[] = {0x42};

    ASSERT_EQ(WriteReportFile(path, TestBlock(), data), 0);

    // Of the 100,000 old bytes none may remain: the file ends after 64 + 1 = 65.
    std::vector<std::uint8_t> expected(64, 0x00);
    expected.push_back(0x42);
    EXPECT_TRUE(ReadFileBytes(path) == expected);
}

}  // namespace
}  // namespace tarvik
