#include <cstdio>
#include <string>

#include "link/adapter_commands.h"
#include "link/adapter_link.h"
#include "link/command_exchange.h"
#include "link/link_jobs.h"
#include "link/link_messages.h"
#include "link/link_protocol.h"
#include "link/report_channel.h"
#include "link/support_log.h"
#include "platform/keep_awake.h"
#include "platform/os_errors.h"
#include "platform/window_messages.h"

namespace tarvik {
namespace {

// Checks the job before the adapter is touched, so that its firmware is never erased for a write
// that cannot follow. The erase parameters must fit one request; the write must take at least one
// byte (otherwise no progress, and so no end, would ever reach the window) and no more than
// FlashImage holds. Returns 0, or kErrorInvalidParameter with the failing command's Write line set.
std::int32_t checkJob() {
    if (UpgradeJob.eraseParamCount > protocol::kMaxChunk) {
        const protocol::CommandSpec& command = protocol::kEraseFlash;
        return FailCommand(command, command.writeFailure, command.code, kErrorInvalidParameter);
    }
    if (UpgradeJob.writeLength == 0 || UpgradeJob.writeLength > kFlashImageSize) {
        const protocol::CommandSpec& command = protocol::kWriteFlash;
        return FailCommand(command, command.writeFailure, command.code, kErrorInvalidParameter);
    }
    return 0;
}

// Holds off sleep and shutdown from before the erase until the job returns, on every path: a
// system that suspends or powers off in between leaves the adapter without working firmware.
// Without the hold the write goes on; the support log says so.
class KeepAwakeDuringWrite {
public:
    explicit KeepAwakeDuringWrite(WindowHandle window) : service_(CurrentKeepAwakeService()) {
        if (service_ == nullptr) return;
        std::string why;
        if (service_->begin(window, &why) == 0) {
            held_ = true;
            LogSupportEvent("sleep and shutdown held off until the write ends");
        } else {
            LogSupportEvent("sleep and shutdown are not held off during the write: %s",
                            why.c_str());
        }
    }
    ~KeepAwakeDuringWrite() {
        if (!held_) return;
        service_->end();
        LogSupportEvent("sleep and shutdown no longer held off");
    }
    KeepAwakeDuringWrite(const KeepAwakeDuringWrite&) = delete;
    KeepAwakeDuringWrite& operator=(const KeepAwakeDuringWrite&) = delete;

private:
    KeepAwakeService* service_;
    bool held_ = false;
};

}  // namespace

void RunUpgradeJob(WindowHandle window) {
    if (checkJob() != 0) {
        PostWindowMessage(window, WM_LINK_ERROR, 0, 0);
        return;
    }
    LogSupportEvent("firmware upgrade: opening %s", CopyAdapterDevicePath().c_str());
    if (const std::int32_t r = OpenDevice(); r != 0) {
        char line[64];
        std::snprintf(line, sizeof line, protocol::kUpgradeOpenFailure, static_cast<int>(r));
        SetLinkErrorText(line);
        PostWindowMessage(window, WM_LINK_ERROR, 0, 0);
        return;
    }
    const KeepAwakeDuringWrite keepAwake(window);
    if (EraseFlash(UpgradeJob.eraseParams, UpgradeJob.eraseParamCount) != 0) {
        CloseDevice();
        PostWindowMessage(window, WM_LINK_ERROR, 0, 0);
        return;
    }
    LogSupportEvent("firmware region erased; writing %u bytes from 0x%08X", UpgradeJob.writeLength,
                    UpgradeJob.writeStart);
    if (WriteFlash(window, FlashImage, UpgradeJob.writeStart, UpgradeJob.writeLength) != 0) {
        PostWindowMessage(window, WM_LINK_ERROR, 0, 0);
        CloseDevice();
        return;
    }
    // The WM_UPGRADE_PROGRESS with 100 that the write posted after its last chunk is the success.
    CloseDevice();
    LogSupportEvent("firmware written");
}

}  // namespace tarvik
