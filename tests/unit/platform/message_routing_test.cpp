/*
 * Follows posted messages along two paths: through a queued router that delivers nothing until the
 * test calls dispatchPending(), and through the queue a worker thread sets up for itself. Senders
 * encode who they are and a running count in the message fields, so the receiving side's record
 * shows both loss and reordering.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/message_numbers.h"
#include "platform/thread_messages.h"
#include "platform/window_messages.h"

namespace tarvik {
namespace {

class Recorder : public WindowMessageReceiver {
public:
    void receiveMessage(const Message& m) override { received.push_back(m); }
    std::vector<Message> received;
};

class WindowMessagesTest : public ::testing::Test {
protected:
    void SetUp() override { InstallWindowMessageRouter(&router); }
    // Runs before the router member is destroyed, so no pointer to a dead router stays installed.
    void TearDown() override { InstallWindowMessageRouter(nullptr); }
    QueuedWindowMessageRouter router;
};

TEST_F(WindowMessagesTest, EachSenderThreadKeepsItsOrder) {
    Recorder recorder;
    const WindowHandle window = RegisterWindow(&recorder);
    constexpr int kPerThread = 2000;
    std::vector<std::thread> senders;
    for (int t = 0; t < 3; ++t) {
        senders.emplace_back([window, t] {
            for (int i = 0; i < kPerThread; ++i) {
                ASSERT_TRUE(PostWindowMessage(window, kWmUser + t, i, 0));
            }
        });
    }
    // Joining first means the single dispatchPending() below finds all 6000 messages queued, and
    // that the recorder needs no lock.
    for (auto& s : senders) s.join();
    router.dispatchPending();
    UnregisterWindow(window);

    ASSERT_EQ(recorder.received.size(), 3u * kPerThread);
    // Holds the wParam due next from each sender. Threads may interleave freely, but sender 2's
    // message 5 must follow its message 4.
    std::uintptr_t next[3] = {0, 0, 0};
    for (const Message& m : recorder.received) {
        const auto sender = m.number - kWmUser;
        EXPECT_EQ(m.wParam, next[sender]++);
    }
}

TEST_F(WindowMessagesTest, MessageForAGoneWindowIsDropped) {
    Recorder first;
    const WindowHandle gone = RegisterWindow(&first);
    ASSERT_TRUE(PostWindowMessage(gone, kWmClose, 1, 0));
    UnregisterWindow(gone);

    // A new window never inherits the old handle, so the queued message cannot reach it.
    Recorder second;
    const WindowHandle fresh = RegisterWindow(&second);
    EXPECT_NE(fresh, gone);
    router.dispatchPending();
    EXPECT_TRUE(first.received.empty());
    EXPECT_TRUE(second.received.empty());
    EXPECT_FALSE(PostWindowMessage(gone, kWmClose, 1, 0));
    UnregisterWindow(fresh);
}

TEST(ThreadMessagesTest, PostReachesTheOwningThreadOnlyWhileItLives) {
    std::atomic<ThreadId> workerId{0};
    std::atomic<bool> started{false};
    std::vector<Message> got;
    std::thread worker([&] {
        workerId = EnsureThreadQueue();
        // Set only after the id is stored, so the posting loop cannot start with the initial id 0.
        started = true;
        for (int i = 0; i < 3; ++i) got.push_back(GetThreadMessage());
    });
    while (!started) std::this_thread::yield();
    for (std::uintptr_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(PostMessageToThread(workerId, kWmUser + 1, i, 7));
    }
    worker.join();
    ASSERT_EQ(got.size(), 3u);
    for (std::uintptr_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].wParam, i);
        EXPECT_EQ(got[i].lParam, 7);
    }
    // The join above ended the worker, so its id no longer accepts messages.
    EXPECT_FALSE(PostMessageToThread(workerId, kWmUser, 0, 0));
    EXPECT_FALSE(PostMessageToThread(0, kWmUser, 0, 0));
}

}  // namespace
}  // namespace tarvik
