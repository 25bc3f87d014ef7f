#include "platform/process.h"

#include <cstdio>
#include <cstdlib>

namespace tarvik {

void ExitProcessNow(int code) {
    std::fflush(nullptr);
    // _Exit runs no exit handler and no static destructor, on Linux and on Windows alike.
    std::_Exit(code);
}

}  // namespace tarvik
