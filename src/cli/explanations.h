#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What a user can do about each failure the terminal program reports. The failure itself is told
// in the window program's own words (the link's error line, the box texts); these are the
// explanations that follow it.
namespace tarvik::cli {

// The result code a link error line ends with, such as 258 in "ReadFlash:Read(94,258)"; nothing
// when the line carries no number.
std::optional<std::int32_t> LinkErrorCode(std::string_view line);

// For the "USB Error" line of a failed adapter job.
std::string ExplainLinkError(std::string_view line);

// For "Save File Failure(code)": the report could not be written. `code` is the system's error
// code (errno on Linux, a Win32 code on Windows).
std::string ExplainSaveFailure(int code);

}  // namespace tarvik::cli
