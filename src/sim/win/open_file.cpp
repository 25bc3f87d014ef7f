#include "platform/win/wide_text.h"
#include "sim/open_file.h"

namespace tarvik::sim {

std::FILE* OpenForReading(const std::string& path) { return ::_wfopen(Widen(path).c_str(), L"rb"); }

}  // namespace tarvik::sim
