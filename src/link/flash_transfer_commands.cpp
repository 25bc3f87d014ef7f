// The commands that move flash or enumeration data in chunks: ReadFlash (and the enumeration data
// through it) and WriteFlash.
#include <algorithm>
#include <cstring>

#include "link/adapter_commands.h"
#include "link/command_exchange.h"
#include "link/link_messages.h"
#include "platform/window_messages.h"

namespace tarvik {
namespace {

using protocol::CommandSpec;

// Zeroes both reports once per command and lays the code and start address into the request;
// the length and data change per chunk.
void startTransfer(std::uint32_t code, std::uint32_t address, Report& request, Report& response) {
    std::memset(request, 0, kReportSize);
    std::memset(response, 0, kReportSize);
    PutU32(request, protocol::kCodeOffset, code);
    PutU32(request, protocol::kAddressOffset, address);
}

std::uint32_t chunkSize(std::uint32_t remaining) {
    return std::min(remaining, protocol::kMaxChunk);
}

}  // namespace

std::int32_t ReadFlash(std::uint8_t* destination, std::uint32_t code, std::uint32_t address,
                       std::uint32_t length, std::atomic<std::uint32_t>* bytesRead) {
    if (length == 0) return 0;
    const CommandSpec& command = protocol::kReadFlash;
    Report request;
    Report response;
    startTransfer(code, address, request, response);
    std::uint32_t done = 0;
    std::uint32_t remaining = length;
    while (remaining > 0) {
        const std::uint32_t n = chunkSize(remaining);
        PutU32(request, protocol::kLengthOffset, n);
        if (const std::int32_t r = ExchangeReports(command, request, response); r != 0) return r;
        if (!ResponseHeaderMatches(command, request, response)) {
            return FailCommand(command, command.verifyFailure, code, command.verifyResult);
        }
        std::memcpy(destination + done, response + protocol::kDataOffset, n);
        PutU32(request, protocol::kAddressOffset, GetU32(request, protocol::kAddressOffset) + n);
        done += n;
        remaining -= n;
        if (bytesRead != nullptr) bytesRead->store(done);
    }
    return 0;
}

std::int32_t WriteFlash(WindowHandle progressWindow, const std::uint8_t* source,
                        std::uint32_t address, std::uint32_t length) {
    if (length == 0) return 0;
    const CommandSpec& command = protocol::kWriteFlash;
    Report request;
    Report response;
    startTransfer(command.code, address, request, response);
    std::uint32_t done = 0;
    std::uint32_t remaining = length;
    std::uint32_t lastPercent = 0;
    while (remaining > 0) {
        const std::uint32_t n = chunkSize(remaining);
        // The request is not cleared between chunks: behind a short last chunk the previous
        // chunk's bytes remain, and the adapter ignores them.
        std::memcpy(request + protocol::kDataOffset, source + done, n);
        PutU32(request, protocol::kLengthOffset, n);
        if (const std::int32_t r = ExchangeReports(command, request, response); r != 0) return r;
        if (!ResponseHeaderMatches(command, request, response)) {
            return FailCommand(command, command.verifyFailure, command.code, command.verifyResult);
        }
        if (!ResponseDataEchoes(request, response, n)) {
            return FailCommand(command, command.echoFailure, command.code, command.verifyResult);
        }
        remaining -= n;
        done += n;
        PutU32(request, protocol::kAddressOffset, GetU32(request, protocol::kAddressOffset) + n);
        if (progressWindow != 0) {
            // Whole percent in 32-bit arithmetic, exact for totals up to 42,949,672 bytes.
            const std::uint32_t percent = done * 100u / length;
            if (percent != lastPercent) {
                PostWindowMessage(progressWindow, WM_UPGRADE_PROGRESS, percent, 0);
                lastPercent = percent;
            }
        }
    }
    return 0;
}

}  // namespace tarvik
