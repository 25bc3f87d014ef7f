/*
 * Opens a path in binary mode through its wide form, reporting ENOENT when errno gives no reason.
 */
#include <cerrno>

#include "platform/win/wide_text.h"
#include "sim/open_file.h"

namespace tarvik::sim {

std::FILE* OpenForReading(const std::string& path, int* error) {
    std::FILE* file = ::_wfopen(Widen(path).c_str(), L"rb");
    if (file == nullptr) *error = errno != 0 ? errno : ENOENT;
    return file;
}

}  // namespace tarvik::sim
