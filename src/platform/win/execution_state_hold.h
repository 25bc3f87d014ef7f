#pragma once

#include <cstdint>
#include <string>

#include "platform/keep_awake.h"

namespace tarvik {

// Holds off sleep (the idle timer, and with it the sleep it would start) on Windows: the calling
// thread's execution state asks for the system while the hold lasts, as
// SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED) does; end() gives it back. The
// state belongs to the thread, so begin() and end() run on the same one (the link worker).
class ExecutionStateHold : public KeepAwakeService {
public:
    // Returns 0, or the system's error code with `*why` set.
    std::int32_t begin(WindowHandle window, std::string* why) override;
    void end() override;

private:
    bool held_ = false;
};

}  // namespace tarvik
