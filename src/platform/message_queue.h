#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/message.h"

namespace tarvik {

// A first-in first-out queue of messages. Any thread may post; get() blocks until a message is
// there. Posting never waits for the reader.
class MessageQueue {
public:
    void post(const Message& message);

    // Blocks until a message arrives and takes it.
    Message get();

    // Takes a message if one arrives within `timeout`.
    std::optional<Message> getFor(std::chrono::milliseconds timeout);

    // Takes a message if one is queued; never blocks.
    std::optional<Message> tryGet();

    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Message> messages_;
};

}  // namespace tarvik
