#pragma once

#include <cstdint>
#include <string>

#include "platform/keep_awake.h"

namespace tarvik {

// Holds off sleep, shutdown and the idle action through logind: a "block" inhibitor lock taken
// with org.freedesktop.login1.Manager.Inhibit on the system bus (DBUS_SYSTEM_BUS_ADDRESS when
// set). The lock lasts as long as the descriptor logind handed out is open; end() closes it. The
// bus connection is only used to take the lock and is closed at once.
class LogindInhibitor : public KeepAwakeService {
public:
    LogindInhibitor() = default;
    ~LogindInhibitor() override;
    LogindInhibitor(const LogindInhibitor&) = delete;
    LogindInhibitor& operator=(const LogindInhibitor&) = delete;

    // Returns 0, or a positive errno value with `*why` naming the failed step and sd-bus's text.
    std::int32_t begin(WindowHandle window, std::string* why) override;
    void end() override;

private:
    int lock_ = -1;
};

}  // namespace tarvik
