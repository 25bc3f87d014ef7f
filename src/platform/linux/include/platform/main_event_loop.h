#pragma once

// The main thread's event loop of a program without windows, on Linux: poll() and an eventfd.
// (The build puts this folder on the include path of Linux builds; win/include has Windows'.)
#include "platform/linux/poll_event_loop.h"

namespace tarvik {
using MainEventLoop = PollEventLoop;
}
