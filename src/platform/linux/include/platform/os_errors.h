#pragma once

#include <cerrno>
#include <cstdint>

// The operating system's error codes that the system's own code and its tests name, with their
// value on Linux: errno values (win/include has Windows' error codes under the same names). The
// link reports them unchanged ("Read Config: OpenDevice(2)"), so each keeps the number its
// system uses.
namespace tarvik {

inline constexpr std::int32_t kErrorFileNotFound = ENOENT;
inline constexpr std::int32_t kErrorPathNotFound = ENOENT;
inline constexpr std::int32_t kErrorAccessDenied = EACCES;
inline constexpr std::int32_t kErrorInvalidParameter = EINVAL;
inline constexpr std::int32_t kErrorDeviceGone = ENODEV;

}  // namespace tarvik
