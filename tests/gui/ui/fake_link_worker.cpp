/*
 * Runs a thread that stands in for the link worker and records each message it takes, apart from
 * two private ones for stopping and for catching up. The constructor installs the thread's id in
 * AdapterLink and the destructor puts the old one back. An upgrade job is answered by posting the
 * script to the window in its lParam. The test thread and the worker share the record, the id and
 * the mark count under one mutex.
 */
#include "fake_link_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "link/link_messages.h"
#include "platform/thread_messages.h"
#include "platform/window_messages.h"

namespace tarvik::test {
namespace {

// The worker's own housekeeping messages, far from the system's numbers.
constexpr std::uint32_t kMark = kWmUser + 900;
constexpr std::uint32_t kStop = kWmUser + 901;

// An upper bound for the worker to catch up, not a timing assertion.
constexpr auto kPatience = std::chrono::seconds(20);

}  // namespace

FakeLinkWorker::FakeLinkWorker(std::vector<Post> script, std::string errorLine)
    : script_(std::move(script)), errorLine_(std::move(errorLine)) {
    // Started in the body, not the initializer list, because run() uses the mutex and condition
    // variable, which are declared after thread_.
    thread_ = std::thread([this] { run(); });
    std::unique_lock lock(mutex_);
    const bool ready = changed_.wait_for(lock, kPatience, [this] { return id_ != 0; });
    EXPECT_TRUE(ready) << "the fake worker did not start";
    previousWorker_ = AdapterLink.workerThread.exchange(id_);
}

FakeLinkWorker::~FakeLinkWorker() {
    AdapterLink.workerThread.store(previousWorker_);
    PostMessageToThread(id_, kStop, 0, 0);
    thread_.join();
}

void FakeLinkWorker::run() {
    {
        // The queue is set up before the id is published, so no one can post to this thread too
        // early.
        const ThreadId id = EnsureThreadQueue();
        std::lock_guard lock(mutex_);
        id_ = id;
    }
    changed_.notify_all();
    for (;;) {
        const Message message = GetThreadMessage();
        if (message.number == kStop) return;
        if (message.number == kMark) {
            {
                std::lock_guard lock(mutex_);
                marksSeen_ = message.wParam;
            }
            changed_.notify_all();
            continue;
        }
        Taken taken;
        taken.message = message.number;
        taken.wParam = message.wParam;
        taken.window = static_cast<WindowHandle>(message.lParam);
        // Checked before the script is posted, since those messages may close the window.
        taken.windowExisted = WindowExists(taken.window);
        const bool job = message.number == WM_LINK_UPGRADE;
        if (job) {
            // FlashImage and UpgradeJob are complete before a job is posted; the post orders
            // them before these reads.
            std::memcpy(taken.imageStart, FlashImage, sizeof taken.imageStart);
            taken.writeLength = UpgradeJob.writeLength;
        }
        {
            std::lock_guard lock(mutex_);
            taken_.push_back(taken);
        }
        if (!job) continue;
        if (!errorLine_.empty()) SetLinkErrorText(errorLine_);
        for (const Post& post : script_) {
            PostWindowMessage(taken.window, post.message, post.wParam, 0);
        }
    }
}

void FakeLinkWorker::drain() {
    std::unique_lock lock(mutex_);
    // Marks are numbered so an old one cannot end a later wait: the second drain waits for 2, and
    // marksSeen_ left at 1 does not satisfy it.
    const std::uint64_t mark = ++marksSent_;
    PostMessageToThread(id_, kMark, mark, 0);
    const bool caughtUp = changed_.wait_for(lock, kPatience, [&] { return marksSeen_ >= mark; });
    EXPECT_TRUE(caughtUp) << "the fake worker did not take its messages";
}

std::vector<FakeLinkWorker::Taken> FakeLinkWorker::taken() {
    // Must come before the lock, as drain() takes the same non-recursive mutex.
    drain();
    std::lock_guard lock(mutex_);
    return taken_;
}

}  // namespace tarvik::test
