#pragma once

// The main thread's event loop of a program without windows, as this system provides it.
#ifdef _WIN32
#include "platform/win/msg_wait_event_loop.h"
namespace tarvik {
using MainEventLoop = MsgWaitEventLoop;
}
#else
#include "platform/linux/poll_event_loop.h"
namespace tarvik {
using MainEventLoop = PollEventLoop;
}
#endif
