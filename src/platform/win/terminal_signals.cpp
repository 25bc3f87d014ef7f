#include "platform/terminal_signals.h"

// A write into a closed pipe fails with an error, and a window program has no terminal to lose.
namespace tarvik {

void IgnoreBrokenPipes() {}

HangUpHold::HangUpHold() = default;
HangUpHold::~HangUpHold() = default;

}  // namespace tarvik
