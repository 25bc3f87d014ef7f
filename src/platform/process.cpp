#include "platform/process.h"

#include <unistd.h>

#include <cstdio>

namespace tarvik {

void ExitProcessNow(int code) {
    std::fflush(nullptr);
    _exit(code);
}

}  // namespace tarvik
