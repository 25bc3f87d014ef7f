#pragma once

#include <cstdint>

#include "link/link_protocol.h"
#include "link/report_frame.h"

// The steps every command shares: one request out and one response in, the header checks of the
// command's table entry, and the failure line.
namespace tarvik {

// Writes `request`, then reads `response` within the command's read limit. On failure writes the
// command's Write or Read line (naming `code` where the line does) and returns the result.
std::int32_t ExchangeReports(const protocol::CommandSpec& command, const Report& request,
                             Report& response);

// Whether the response's header fields are what the command's entry requires of an answer to
// `request`.
bool ResponseHeaderMatches(const protocol::CommandSpec& command, const Report& request,
                           const Report& response);

// Whether the response echoes the request's `length` data bytes.
bool ResponseDataEchoes(const Report& request, const Report& response, std::uint32_t length);

// Replaces the last-error text with `format` filled with (code, result) or (result), as the
// command's entry says, and returns `result`.
std::int32_t FailCommand(const protocol::CommandSpec& command, const char* format, std::uint32_t code,
                         std::int32_t result);

}  // namespace tarvik
