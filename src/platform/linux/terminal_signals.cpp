/*
 * Ignores SIGPIPE for the whole process, and SIGHUP while at least one HangUpHold exists.
 */
#include "platform/terminal_signals.h"

#include <signal.h>

namespace tarvik {
namespace {

int holds = 0;
struct sigaction hangUpBefore {};

}  // namespace

void IgnoreBrokenPipes() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

HangUpHold::HangUpHold() {
    // Only the first hold saves the old action; a nested one would save SIG_IGN over it.
    if (holds++ > 0) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGHUP, &ignore, &hangUpBefore);
}

HangUpHold::~HangUpHold() {
    if (--holds > 0) return;
    sigaction(SIGHUP, &hangUpBefore, nullptr);
}

}  // namespace tarvik
