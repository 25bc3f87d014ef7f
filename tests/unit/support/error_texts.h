#pragma once

#include <string>
#include <string_view>

#include "platform/os_errors.h"

namespace tarvik::test {

// A link error line as this system writes it: each of {gone}, {no file}, {no path} and
// {invalid} in `line` becomes the system's code for a device that has gone, a missing file or
// path, and an invalid parameter ("ReadFlash:Read(86,{gone})" is "ReadFlash:Read(86,19)" on
// Linux and "ReadFlash:Read(86,1167)" on Windows).
inline std::string WithErrorCodes(std::string line) {
    const struct {
        std::string_view name;
        std::int32_t code;
    } codes[] = {{"{gone}", kErrorDeviceGone},
                 {"{no file}", kErrorFileNotFound},
                 {"{no path}", kErrorPathNotFound},
                 {"{invalid}", kErrorInvalidParameter}};
    for (const auto& c : codes) {
        for (auto at = line.find(c.name); at != std::string::npos; at = line.find(c.name)) {
            line.replace(at, c.name.size(), std::to_string(c.code));
        }
    }
    return line;
}

}  // namespace tarvik::test
