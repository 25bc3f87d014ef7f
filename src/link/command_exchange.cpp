#include "link/command_exchange.h"

#include <cstdio>
#include <cstring>

#include "link/adapter_link.h"
#include "link/report_channel.h"

namespace tarvik {

std::int32_t ExchangeReports(const protocol::CommandSpec& spec, const Report& request,
                             Report& response) {
    const std::uint32_t code = GetU32(request, protocol::kCodeOffset);
    if (const std::int32_t r = WriteReport(request); r != 0) {
        return FailCommand(spec, spec.writeFailure, code, r);
    }
    if (const std::int32_t r = ReadReport(response, spec.readLimitMs); r != 0) {
        return FailCommand(spec, spec.readFailure, code, r);
    }
    return 0;
}

bool ResponseHeaderMatches(const protocol::CommandSpec& spec, const Report& request,
                           const Report& response) {
    using namespace protocol;
    if (GetU32(response, kCodeOffset) != spec.answerCode) return false;
    if (spec.checkAddress && GetU32(response, kAddressOffset) != GetU32(request, kAddressOffset)) {
        return false;
    }
    const std::uint32_t length = GetU32(response, kLengthOffset);
    if (spec.lengthCheck == LengthCheck::Chunk && length != GetU32(request, kLengthOffset)) {
        return false;
    }
    if (spec.lengthCheck == LengthCheck::Fixed && length != spec.answerLength) return false;
    if (spec.checkReportId && response[kReportIdOffset] != request[kReportIdOffset]) return false;
    return true;
}

bool ResponseDataEchoes(const Report& request, const Report& response, std::uint32_t length) {
    return length <= protocol::kMaxChunk &&
           std::memcmp(response + protocol::kDataOffset, request + protocol::kDataOffset, length) ==
               0;
}

std::int32_t FailCommand(const protocol::CommandSpec& spec, const char* format, std::uint32_t code,
                         std::int32_t result) {
    char line[64];
    if (spec.textNamesCode) {
        std::snprintf(line, sizeof line, format, static_cast<int>(code), static_cast<int>(result));
    } else {
        std::snprintf(line, sizeof line, format, static_cast<int>(result));
    }
    SetLinkErrorText(line);
    return result;
}

}  // namespace tarvik
