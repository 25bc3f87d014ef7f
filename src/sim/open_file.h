#pragma once

#include <cstdio>
#include <string>

// Opens a regular file for reading by its UTF-8 path, the descriptor closed on exec where the
// system has that (sim/linux: open without blocking, then fdopen; sim/win: _wfopen of the wide
// path). A FIFO or a device is refused rather than waited on: the programs read their scenario
// after they have taken Ctrl-C for themselves. nullptr on failure, with *error an errno value or
// kNotARegularFile.
namespace tarvik::sim {

constexpr int kNotARegularFile = -1;

std::FILE* OpenForReading(const std::string& path, int* error);

}  // namespace tarvik::sim
