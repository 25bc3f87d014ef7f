#pragma once

#include <cstdint>
#include <functional>

#include "platform/message.h"

// Per-thread message queues addressed by thread id, as the worker thread needs them: any thread
// may post to a thread's queue, and only the owning thread takes from it.
namespace tarvik {

// Makes sure the calling thread has a message queue and returns the thread's id. Every other
// message call of the thread creates the queue too.
ThreadId EnsureThreadQueue();

// Blocks until a message for the calling thread arrives and returns it.
Message GetThreadMessage();

// Queues a message for a thread. Returns false when no thread with that id owns a queue.
bool PostMessageToThread(ThreadId thread, std::uint32_t number, std::uintptr_t wParam,
                         std::intptr_t lParam);

// Starts a detached thread running `body`; the thread lives until `body` returns or the process
// ends. Returns 0, or an errno value when the thread could not be created.
std::int32_t StartDetachedThread(std::function<void()> body);

}  // namespace tarvik
