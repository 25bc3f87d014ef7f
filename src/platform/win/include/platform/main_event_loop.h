#pragma once

// The main thread's event loop of a program without windows, on Windows:
// MsgWaitForMultipleObjects. (The build puts this folder on the include path of Windows builds;
// linux/include has Linux's.)
#include "platform/win/msg_wait_event_loop.h"

namespace tarvik {
using MainEventLoop = MsgWaitEventLoop;
}
