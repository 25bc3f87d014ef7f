#pragma once

#include <cstdint>
#include <string>

#include "platform/message.h"

// Holding off sleep and shutdown while the adapter's flash is erased and written: a system that
// suspends or powers off in the middle leaves the adapter half-written.
namespace tarvik {

// How the hold names itself where the system shows it (logind's list of inhibitors, Windows'
// shutdown screen).
inline constexpr const char* kKeepAwakeOwner = "Tarvik diagnose tool";
inline constexpr const char* kKeepAwakeReason = "Writing the adapter's firmware";

class KeepAwakeService {
public:
    virtual ~KeepAwakeService() = default;

    // Starts holding off sleep and shutdown for a job that reports to `window`. Returns 0, or an
    // OS error code with `*why` set to what went wrong (the job goes on without the hold then).
    // Called on the link worker; every hold that started is ended with end() on the same thread
    // before the next begin().
    virtual std::int32_t begin(WindowHandle window, std::string* why) = 0;
    virtual void end() = 0;
};

// The process's service; nullptr uninstalls it. A process without one holds nothing off. Install
// it before the link worker starts.
void InstallKeepAwakeService(KeepAwakeService* service);
KeepAwakeService* CurrentKeepAwakeService();

}  // namespace tarvik
