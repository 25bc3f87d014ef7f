#pragma once

#include <cstdint>

#include "platform/message.h"

// The link worker: one thread that owns all adapter I/O. It sleeps on its thread message queue and
// runs one job per message, in arrival order: WM_LINK_DIAGNOSE runs the diagnose run,
// WM_LINK_UPGRADE the upgrade job, WM_LINK_STATUS the status query, with the message's lParam as
// the window to tell; every other message is ignored. It never leaves its loop and ends with the
// process.
namespace tarvik {

// Stores `owner` as AdapterLink's owner window and starts the worker. Waits up to 100 ms for the
// worker to be ready for messages; returns 0 then, kWaitTimeout when it was not ready in time
// (it keeps starting and runs regardless), or the system's error code of a thread that could not
// be created. Called once, by the main window while it initialises.
std::int32_t StartLinkWorker(WindowHandle owner);

}  // namespace tarvik
