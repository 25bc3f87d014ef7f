#pragma once

#include <cstdint>

#include "platform/message.h"

// The settle timer's start and stop. At most one settle timer exists: every start stops it first,
// so a new arrival always waits a full period again.
namespace tarvik {

// The platform's window timer never fires early: the worker is asked no sooner than a full
// period after the adapter arrived (the Qt timer service keeps to the millisecond on the
// monotonic clock, late only by what keeps the main thread busy).
inline constexpr std::uint32_t kSettlePeriodMs = 1000;

// How long one tick may wait for pending installations: the tick runs on the main thread.
inline constexpr std::uint32_t kInstallationWaitLimitMs = 1;

void RestartSettleTimer(WindowHandle window);
void StopSettleTimer(WindowHandle window);

}  // namespace tarvik
