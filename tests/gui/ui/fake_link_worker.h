#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "link/adapter_link.h"
#include "platform/message.h"

// The link worker's part in an upgrade, played without an adapter: a thread with its own message
// queue, installed as AdapterLink's worker for its lifetime, that answers WM_LINK_UPGRADE by
// posting a script of window messages to the window the job names, as the real job does.
namespace tarvik::test {

class FakeLinkWorker {
public:
    struct Post {
        std::uint32_t message;
        std::uintptr_t wParam;
    };

    // A thread message the worker took, and what it saw then.
    struct Taken {
        std::uint32_t message = 0;
        std::uintptr_t wParam = 0;
        WindowHandle window = 0;     // lParam: the window to report to
        bool windowExisted = false;  // that window was there when the message was taken
        std::uint8_t imageStart[16] = {};  // FlashImage's first bytes
        std::uint32_t writeLength = 0;     // UpgradeJob's write length
    };

    // `errorLine`, when not empty, becomes the link's last-error text before the script is
    // posted, as a failing job sets it before it reports.
    explicit FakeLinkWorker(std::vector<Post> script, std::string errorLine = {});
    ~FakeLinkWorker();
    FakeLinkWorker(const FakeLinkWorker&) = delete;
    FakeLinkWorker& operator=(const FakeLinkWorker&) = delete;

    // The messages taken, once the worker has taken everything posted to it before this call.
    std::vector<Taken> taken();

private:
    void run();
    // Waits until every message posted to the worker so far has been taken.
    void drain();

    std::vector<Post> script_;
    std::string errorLine_;
    ThreadId previousWorker_ = 0;
    std::thread thread_;

    std::mutex mutex_;
    std::condition_variable changed_;
    ThreadId id_ = 0;
    std::uint64_t marksSeen_ = 0;
    std::uint64_t marksSent_ = 0;
    std::vector<Taken> taken_;
};

}  // namespace tarvik::test
