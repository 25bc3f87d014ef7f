// Feeds arbitrary response reports to every adapter command and to both link jobs.
//
// Each input picks a command (and its parameters) and then a list of responses of any length and
// content. The responses are queued on the device end of a socket pair before the command runs,
// and the device end is then shut for sending, so once they are used up every further read ends at
// once with "device gone". The command runs over the real report channel; no response may make it
// read or write outside a buffer.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "link/adapter_commands.h"
#include "link/adapter_link.h"
#include "link/enum_data_buffer.h"
#include "link/link_jobs.h"
#include "link/report_channel.h"

namespace {

using namespace tarvik;

// Each response takes one exchange; requests wait unread in the device end meanwhile, which holds
// far more than this many.
constexpr int kMaxResponses = 40;

class FuzzOpener : public ReportDeviceOpener {
  public:
    std::int32_t open(const std::string&, ReportDirection, ReportHandle* handle,
                      ReportNumbering* numbering) override {
        *numbering = numbered ? ReportNumbering::Numbered : ReportNumbering::Unnumbered;
        const int fd = ::dup(hostEnd);
        *handle = fd < 0 ? kNoReportHandle : fd;
        return fd < 0 ? errno : 0;
    }
    int hostEnd = -1;
    bool numbered = false;
};

FuzzOpener opener;
std::uint8_t source[4096];

enum Command {
    kRunStatus,
    kReadFlashBlock,
    kReadEnumData,
    kEnumDataSize,
    kErase,
    kWrite,
    kDiagnoseRun,
    kUpgradeJob,
    kLastCommand = kUpgradeJob,
};

void runCommand(Command command, FuzzedDataProvider& input) {
    switch (command) {
        case kRunStatus:
            GetSysRunStatus();
            break;
        case kReadFlashBlock: {
            std::uint8_t block[kDeviceInfoBlockSize];
            const auto length = input.ConsumeIntegralInRange<std::uint32_t>(0, sizeof block);
            ReadFlash(block, 0x56, input.ConsumeIntegral<std::uint32_t>(), length);
            break;
        }
        case kReadEnumData: {
            std::uint32_t size = 0;
            if (ReadEnumDataSize(&size) != 0 || size == 0) break;
            std::uint8_t* buffer = AllocateEnumDataBuffer(size);
            if (buffer == nullptr) std::abort();
            ReadFlash(buffer, 0x5E, 0, size);
            ReleaseEnumDataBuffer(reinterpret_cast<std::uintptr_t>(buffer));
            break;
        }
        case kEnumDataSize: {
            std::uint32_t size = 0;
            if (ReadEnumDataSize(&size) == 0 && size > 0xFFFF) std::abort();
            break;
        }
        case kErase: {
            std::uint8_t params[64];
            const auto count = input.ConsumeIntegralInRange<std::uint32_t>(0, sizeof params);
            std::memset(params, 3, sizeof params);
            EraseFlash(params, count);
            break;
        }
        case kWrite: {
            const auto length = input.ConsumeIntegralInRange<std::uint32_t>(0, sizeof source);
            WriteFlash(0, source, input.ConsumeIntegral<std::uint32_t>(), length);
            break;
        }
        case kDiagnoseRun:
        case kUpgradeJob:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = [] {
        InstallReportDeviceOpener(&opener);
        SetAdapterDevicePath("fuzzed adapter");
        for (std::size_t i = 0; i < sizeof source; ++i) source[i] = static_cast<std::uint8_t>(i);
        return true;
    }();
    (void)once;

    FuzzedDataProvider input(data, size);
    const auto command = static_cast<Command>(input.ConsumeIntegralInRange<int>(0, kLastCommand));
    // Responses read as from a device with numbered reports, or without.
    opener.numbered = input.ConsumeBool();
    if (command == kUpgradeJob) {
        UpgradeJob.eraseParamCount = input.ConsumeIntegralInRange<std::uint32_t>(0, 60);
        UpgradeJob.writeStart = input.ConsumeIntegral<std::uint32_t>();
        UpgradeJob.writeLength = input.ConsumeIntegralInRange<std::uint32_t>(0, 0x20010);
    }

    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) std::abort();
    opener.hostEnd = ends[0];
    const int device = ends[1];
    for (int i = 0; i < kMaxResponses && input.remaining_bytes() > 0; ++i) {
        const auto length = input.ConsumeIntegralInRange<std::size_t>(0, kReportSize + 8);
        const std::vector<std::uint8_t> response = input.ConsumeBytes<std::uint8_t>(length);
        if (::send(device, response.data(), response.size(), MSG_DONTWAIT) < 0) break;
    }
    ::shutdown(device, SHUT_WR);

    if (command == kDiagnoseRun) {
        RunDiagnose(0);
    } else if (command == kUpgradeJob) {
        RunUpgradeJob(0);
    } else if (OpenDevice() == 0) {
        runCommand(command, input);
        CloseDevice();
    }
    if (AdapterLink.readHandle != -1 || AdapterLink.writeHandle != -1) std::abort();

    ::close(device);
    ::close(ends[0]);
    return 0;
}
