/*
 * Starts a detached thread that takes messages from its own queue and runs each job to its end
 * before fetching the next. The starter and the thread share a ready flag, through which the
 * starter learns that the queue can be posted to.
 */
#include "link/link_worker.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "link/adapter_link.h"
#include "link/link_jobs.h"
#include "link/link_messages.h"
#include "platform/thread_messages.h"

namespace tarvik {
namespace {

constexpr std::chrono::milliseconds kReadyWait{100};

// Signalled once by the worker when its queue exists. Shared with the worker, which may signal it
// after StartLinkWorker has stopped waiting.
struct ReadySignal {
    std::mutex mutex;
    std::condition_variable signalled;
    bool ready = false;
};

[[noreturn]] void runWorker(const std::shared_ptr<ReadySignal>& signal) {
    // The thread is published before ready is set, so a caller that got 0 can already post to it.
    AdapterLink.workerThread.store(EnsureThreadQueue());
    {
        std::lock_guard lock(signal->mutex);
        signal->ready = true;
    }
    signal->signalled.notify_one();
    for (;;) {
        const Message message = GetThreadMessage();
        const auto window = static_cast<WindowHandle>(message.lParam);
        switch (message.number) {
            case WM_LINK_DIAGNOSE:
                RunDiagnose(window);
                break;
            case WM_LINK_UPGRADE:
                RunUpgradeJob(window);
                break;
            default:
                break;
        }
    }
}

}  // namespace

std::int32_t StartLinkWorker(WindowHandle owner) {
    AdapterLink.ownerWindow = owner;
    auto signal = std::make_shared<ReadySignal>();
    // The lambda holds its own shared_ptr, which keeps the mutex and flag alive if the starter
    // times out and returns first.
    if (const std::int32_t r = StartDetachedThread([signal] { runWorker(signal); }); r != 0) {
        return r;
    }
    std::unique_lock lock(signal->mutex);
    // The predicate covers a notification sent before this wait began, and spurious wake-ups.
    return signal->signalled.wait_for(lock, kReadyWait, [&] { return signal->ready; })
               ? 0
               : kWaitTimeout;
}

}  // namespace tarvik
