/*
 * Passes messages between threads through a deque guarded by one mutex: post() appends and
 * signals, and the three takers remove the front element, differing only in how long they wait for
 * one.
 */
#include "platform/message_queue.h"

namespace tarvik {

void MessageQueue::post(const Message& message) {
    {
        std::lock_guard lock(mutex_);
        messages_.push_back(message);
    }
    // Signalled after the lock is released, so the woken reader need not wait for this thread to
    // let go of the mutex.
    arrived_.notify_one();
}

Message MessageQueue::get() {
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wake-ups and a message posted before the wait began.
    arrived_.wait(lock, [this] { return !messages_.empty(); });
    Message message = messages_.front();
    messages_.pop_front();
    return message;
}

std::optional<Message> MessageQueue::getFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, timeout, [this] { return !messages_.empty(); })) {
        return std::nullopt;
    }
    Message message = messages_.front();
    messages_.pop_front();
    return message;
}

std::optional<Message> MessageQueue::tryGet() {
    std::lock_guard lock(mutex_);
    if (messages_.empty()) return std::nullopt;
    Message message = messages_.front();
    messages_.pop_front();
    return message;
}

std::size_t MessageQueue::size() const {
    std::lock_guard lock(mutex_);
    return messages_.size();
}

}  // namespace tarvik
