#pragma once

#include <cstdio>
#include <string>

// Opens a file for reading by its UTF-8 path, the descriptor closed on exec where the system has
// that (sim/linux: fopen; sim/win: _wfopen of the wide path). nullptr with errno set on failure.
namespace tarvik::sim {

std::FILE* OpenForReading(const std::string& path);

}  // namespace tarvik::sim
