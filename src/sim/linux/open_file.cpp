#include "sim/open_file.h"

namespace tarvik::sim {

std::FILE* OpenForReading(const std::string& path) { return std::fopen(path.c_str(), "rbe"); }

}  // namespace tarvik::sim
