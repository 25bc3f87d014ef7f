#include "platform/thread_messages.h"

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/message_queue.h"

namespace tarvik {
namespace {

struct QueueRegistry {
    std::mutex mutex;
    ThreadId lastId = 0;
    std::map<ThreadId, std::shared_ptr<MessageQueue>> queues;
};

// Never destroyed: detached threads may still post while static destructors run.
QueueRegistry& registry() {
    static auto* instance = new QueueRegistry;
    return *instance;
}

// The calling thread's queue and id. The registry entry is removed when the thread ends, so a
// post to a finished thread fails instead of filling a queue nobody reads.
struct ThreadQueue {
    ThreadId id = 0;
    std::shared_ptr<MessageQueue> queue;

    ~ThreadQueue() {
        if (id == 0) return;
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        r.queues.erase(id);
    }
};

thread_local ThreadQueue currentQueue;

MessageQueue& ensureQueue() {
    if (currentQueue.id == 0) {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        currentQueue.id = ++r.lastId;
        currentQueue.queue = std::make_shared<MessageQueue>();
        r.queues.emplace(currentQueue.id, currentQueue.queue);
    }
    return *currentQueue.queue;
}

}  // namespace

ThreadId EnsureThreadQueue() {
    ensureQueue();
    return currentQueue.id;
}

Message GetThreadMessage() { return ensureQueue().get(); }

bool PostMessageToThread(ThreadId thread, std::uint32_t number, std::uintptr_t wParam,
                         std::intptr_t lParam) {
    std::shared_ptr<MessageQueue> queue;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.queues.find(thread);
        if (it == r.queues.end()) return false;
        queue = it->second;
    }
    queue->post(Message{0, number, wParam, lParam});
    return true;
}

std::int32_t StartDetachedThread(std::function<void()> body) {
    try {
        std::thread(std::move(body)).detach();
        return 0;
    } catch (const std::system_error& e) {
        return e.code().value() != 0 ? e.code().value() : EAGAIN;
    }
}

}  // namespace tarvik
