#pragma once

#include "platform/win/msg_wait_event_loop.h"

// Setting up the kit on Windows.
namespace tarvik::kit::win {

// The program's main loop, which the kit's modal runs nest in and a quit ends; set before the
// first window is created, cleared (nullptr) before the loop goes.
void UseEventLoop(MsgWaitEventLoop* loop);

}  // namespace tarvik::kit::win
