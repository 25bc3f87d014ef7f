// The commands that take one exchange: GetSysRunStatus, ReadEnumDataSize and EraseFlash.
#include <cstring>

#include "link/adapter_commands.h"
#include "link/adapter_link.h"
#include "link/command_exchange.h"
#include "platform/os_errors.h"

namespace tarvik {
namespace {

using protocol::CommandSpec;

// Zeroes both reports and lays the command's header into the request.
void startRequest(const CommandSpec& command, std::uint32_t length, Report& request,
                  Report& response) {
    std::memset(request, 0, kReportSize);
    std::memset(response, 0, kReportSize);
    PutU32(request, protocol::kCodeOffset, command.code);
    PutU32(request, protocol::kAddressOffset, 0);
    PutU32(request, protocol::kLengthOffset, length);
}

// Exchanges the request and checks the response's header. Returns 0 or the failing step's result,
// the failure line written.
std::int32_t exchangeAndVerify(const CommandSpec& command, const Report& request, Report& response) {
    if (const std::int32_t r = ExchangeReports(command, request, response); r != 0) return r;
    if (!ResponseHeaderMatches(command, request, response)) {
        return FailCommand(command, command.verifyFailure, command.code, command.verifyResult);
    }
    return 0;
}

}  // namespace

std::int32_t GetSysRunStatus() {
    const CommandSpec& command = protocol::kGetSysRunStatus;
    Report request;
    Report response;
    startRequest(command, protocol::kRunStatusRequestLength, request, response);
    if (const std::int32_t r = exchangeAndVerify(command, request, response); r != 0) return r;
    std::memcpy(RunStatus, response + protocol::kDataOffset, kRunStatusSize);
    return 0;
}

std::int32_t ReadEnumDataSize(std::uint32_t* size) {
    const CommandSpec& command = protocol::kReadEnumDataSize;
    Report request;
    Report response;
    startRequest(command, protocol::kEnumDataSizeRequestLength, request, response);
    if (const std::int32_t r = exchangeAndVerify(command, request, response); r != 0) return r;
    // Two bytes, low byte first: at most 65,535 whatever the adapter sends.
    *size = static_cast<std::uint32_t>(response[protocol::kDataOffset]) +
            256u * response[protocol::kDataOffset + 1];
    return 0;
}

std::int32_t EraseFlash(const std::uint8_t* params, std::uint32_t count) {
    const CommandSpec& command = protocol::kEraseFlash;
    // More parameters than a request holds would run past the report; nothing is sent then.
    if (count > protocol::kMaxChunk) {
        return FailCommand(command, command.writeFailure, command.code, kErrorInvalidParameter);
    }
    Report request;
    Report response;
    startRequest(command, count, request, response);
    if (count > 0) std::memcpy(request + protocol::kDataOffset, params, count);
    return exchangeAndVerify(command, request, response);
}

}  // namespace tarvik
