#pragma once

#include <cstdint>

// The operating system's error codes that the system's own code and its tests name, with their
// value on Windows: Win32 error codes (linux/include has the errno values under the same names).
// The link reports them unchanged ("Read Config: OpenDevice(2)"), so each keeps the number its
// system uses.
namespace tarvik {

inline constexpr std::int32_t kErrorFileNotFound = 2;        // ERROR_FILE_NOT_FOUND
inline constexpr std::int32_t kErrorPathNotFound = 3;        // ERROR_PATH_NOT_FOUND
inline constexpr std::int32_t kErrorAccessDenied = 5;        // ERROR_ACCESS_DENIED
inline constexpr std::int32_t kErrorInvalidParameter = 87;   // ERROR_INVALID_PARAMETER
inline constexpr std::int32_t kErrorDeviceGone = 1167;       // ERROR_DEVICE_NOT_CONNECTED

}  // namespace tarvik
