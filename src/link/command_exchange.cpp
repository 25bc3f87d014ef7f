/*
 * Carries out one command as a write of the request and a read of the answer, then checks that
 * answer against the command's table entry. A caller runs the exchange first, then the header
 * check and, for written data, the echo check. The two checks only return false, so the caller
 * passes the matching failure line and result to FailCommand.
 */
#include "link/command_exchange.h"

#include <cstdio>
#include <cstring>

#include "link/adapter_link.h"
#include "link/report_channel.h"

namespace tarvik {

std::int32_t ExchangeReports(const protocol::CommandSpec& command, const Report& request,
                             Report& response) {
    // Taken from the request because ReadFlash also sends 0x5E under the kReadFlash entry; the
    // line then names 94, not the entry's 86.
    const std::uint32_t code = GetU32(request, protocol::kCodeOffset);
    if (const std::int32_t r = WriteReport(request); r != 0) {
        return FailCommand(command, command.writeFailure, code, r);
    }
    if (const std::int32_t r = ReadReport(response, command.readLimitMs); r != 0) {
        return FailCommand(command, command.readFailure, code, r);
    }
    return 0;
}

bool ResponseHeaderMatches(const protocol::CommandSpec& command, const Report& request,
                           const Report& response) {
    using namespace protocol;
    if (GetU32(response, kCodeOffset) != command.answerCode) return false;
    if (command.checkAddress && GetU32(response, kAddressOffset) != GetU32(request, kAddressOffset)) {
        return false;
    }
    // With LengthCheck::Chunk a 60-byte transfer needs answers saying 52 and then 8.
    const std::uint32_t length = GetU32(response, kLengthOffset);
    if (command.lengthCheck == LengthCheck::Chunk && length != GetU32(request, kLengthOffset)) {
        return false;
    }
    if (command.lengthCheck == LengthCheck::Fixed && length != command.answerLength) return false;
    if (command.checkReportId && response[kReportIdOffset] != request[kReportIdOffset]) return false;
    return true;
}

bool ResponseDataEchoes(const Report& request, const Report& response, std::uint32_t length) {
    // The bound is tested first, so memcmp stays within the 52 data bytes of both reports.
    return length <= protocol::kMaxChunk &&
           std::memcmp(response + protocol::kDataOffset, request + protocol::kDataOffset, length) ==
               0;
}

std::int32_t FailCommand(const protocol::CommandSpec& command, const char* format, std::uint32_t code,
                         std::int32_t result) {
    char line[64];
    // The arguments must fit the format's count of %d; text beyond 63 characters is cut.
    if (command.textNamesCode) {
        std::snprintf(line, sizeof line, format, static_cast<int>(code), static_cast<int>(result));
    } else {
        std::snprintf(line, sizeof line, format, static_cast<int>(result));
    }
    SetLinkErrorText(line);
    return result;
}

}  // namespace tarvik
