#pragma once

#include <cstdint>

#include "platform/message_numbers.h"

// The link's result values. Every channel operation and adapter command returns one of them:
// 0 for success, a positive operating-system error code (platform/os_errors.h) or kWaitTimeout
// (258) when a transfer did not complete in time, or one of the small negative verdicts below.
namespace tarvik {

inline constexpr std::int32_t kLinkOk = 0;
// The erase answer was not 'Y'; the same value as a failed wait (kWaitFailed).
inline constexpr std::int32_t kEraseAnswerWrong = -1;
// A response arrived but did not match its request.
inline constexpr std::int32_t kVerifyFailed = -2;
// A transfer moved fewer than the 65 bytes of a report.
inline constexpr std::int32_t kShortTransfer = -3;
// An input report carried a nonzero report ID.
inline constexpr std::int32_t kNonzeroReportId = -4;

}  // namespace tarvik
