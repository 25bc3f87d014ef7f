#pragma once

#include <cstdint>

#ifndef _WIN32
#include <cerrno>
#endif

// The operating system's error codes that the system's own code and its tests name, with their
// value on this system: errno values on Linux, Win32 error codes on Windows. The link reports
// them unchanged ("Read Config: OpenDevice(2)"), so each keeps the number its system uses.
namespace tarvik {

#ifdef _WIN32
inline constexpr std::int32_t kErrorFileNotFound = 2;        // ERROR_FILE_NOT_FOUND
inline constexpr std::int32_t kErrorPathNotFound = 3;        // ERROR_PATH_NOT_FOUND
inline constexpr std::int32_t kErrorAccessDenied = 5;        // ERROR_ACCESS_DENIED
inline constexpr std::int32_t kErrorInvalidParameter = 87;   // ERROR_INVALID_PARAMETER
inline constexpr std::int32_t kErrorDeviceGone = 1167;       // ERROR_DEVICE_NOT_CONNECTED
#else
inline constexpr std::int32_t kErrorFileNotFound = ENOENT;
inline constexpr std::int32_t kErrorPathNotFound = ENOENT;
inline constexpr std::int32_t kErrorAccessDenied = EACCES;
inline constexpr std::int32_t kErrorInvalidParameter = EINVAL;
inline constexpr std::int32_t kErrorDeviceGone = ENODEV;
#endif

}  // namespace tarvik
