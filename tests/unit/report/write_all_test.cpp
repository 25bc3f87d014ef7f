/*
 * Drives WriteAll with a fake writev that accepts bytes as a script tells it, so short writes,
 * interruptions and errors happen at chosen points. The fake has no parameter for its script and
 * finds it through the global writer, which therefore must point to a live ScriptedWriter before
 * WriteAll is called. What the fake collected is then compared with the pieces joined in order.
 */
#include "report/linux/write_all.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <vector>

#include "report_test_support.h"

namespace tarvik {
namespace {

// A writer that follows a script, one step per call: a count >= 0 takes at most that many
// bytes (0: reports no progress), a negative step fails with errno -step. After the script it
// takes everything offered.
struct ScriptedWriter {
    std::deque<long> steps;
    std::vector<std::uint8_t> out;
    int calls = 0;
};
ScriptedWriter* writer = nullptr;

ssize_t ScriptedWritev(int, const iovec* pieces, int count) {
    ++writer->calls;
    // Here -1 means no limit. It cannot be confused with a scripted failure, because a negative
    // step returns before the copying starts.
    long allowance = -1;
    if (!writer->steps.empty()) {
        allowance = writer->steps.front();
        writer->steps.pop_front();
        if (allowance < 0) {
            errno = static_cast<int>(-allowance);
            return -1;
        }
    }
    ssize_t taken = 0;
    for (int i = 0; i < count; ++i) {
        const auto* bytes = static_cast<const std::uint8_t*>(pieces[i].iov_base);
        for (std::size_t j = 0; j < pieces[i].iov_len; ++j) {
            // Tested before each byte, so a step of 0 returns 0 with nothing taken. With steps 10,
            // 60 and 5, the second call can take the 54 bytes left of the first piece and 6 of the
            // next.
            if (allowance >= 0 && taken == allowance) return taken;
            writer->out.push_back(bytes[j]);
            ++taken;
        }
    }
    return taken;
}

TEST(WriteAllTest, WritesEverythingInOrderOrTellsWhyNot) {
    const struct {
        const char* what;
        std::deque<long> steps;
        int result;
        std::size_t written;  // bytes that reached the writer
    } cases[] = {
        {"one call", {}, 0, 164},
        {"one byte at a time", std::deque<long>(164, 1), 0, 164},
        {"splits inside both pieces", {10, 60, 5}, 0, 164},
        {"a split right at the seam", {64}, 0, 164},
        {"an interrupted call is repeated", {-EINTR, 3, -EINTR}, 0, 164},
        {"no progress without an error code", {5, 0}, EIO, 5},
        {"an error after a partial write", {100, -ENOSPC}, ENOSPC, 100},
    };
    const auto first = testing::PatternBytes(64, 1);
    const auto second = testing::PatternBytes(100, 2);
    std::vector<std::uint8_t> whole = first;
    whole.insert(whole.end(), second.begin(), second.end());

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedWriter script{c.steps, {}, 0};
        writer = &script;
        // iov_base is a pointer to non-const, hence the casts, though the fake writer only reads
        // through it.
        iovec pieces[2] = {{const_cast<std::uint8_t*>(first.data()), first.size()},
                           {const_cast<std::uint8_t*>(second.data()), second.size()}};
        EXPECT_EQ(WriteAll(3, pieces, 2, ScriptedWritev), c.result);
        // The output must be an exact prefix, so a lost, repeated or misplaced byte fails. The
        // ENOSPC case expects the first piece's 64 bytes and 36 of the second.
        const std::vector<std::uint8_t> expected(whole.begin(), whole.begin() + c.written);
        EXPECT_TRUE(script.out == expected);
        writer = nullptr;
    }
}

TEST(WriteAllTest, SkipsEmptyPiecesWithoutCallingTheWriter) {
    ScriptedWriter script;
    writer = &script;
    const std::uint8_t byte = 7;
    iovec pieces[3] = {{nullptr, 0}, {const_cast<std::uint8_t*>(&byte), 1}, {nullptr, 0}};
    EXPECT_EQ(WriteAll(3, pieces, 3, ScriptedWritev), 0);
    // The empty piece at the end must not cause another call: the writer would take nothing and
    // return 0, which counts as EIO in the test above.
    EXPECT_EQ(script.calls, 1);
    EXPECT_EQ(script.out, std::vector<std::uint8_t>{7});
    iovec none[1] = {{nullptr, 0}};
    EXPECT_EQ(WriteAll(3, none, 1, ScriptedWritev), 0);
    // The count carries over from the first WriteAll, so staying at 1 means that the list with
    // nothing to write made no call.
    EXPECT_EQ(script.calls, 1);
    writer = nullptr;
}

}  // namespace
}  // namespace tarvik
