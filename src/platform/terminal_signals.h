#pragma once

// What the terminal a program was started from may do to it: close the reading end of a pipe
// the program writes into, or hang up (a closed terminal window, a dropped remote session). Both
// would end the program at once, in the middle of writing the adapter's firmware if it came to
// that. On Windows neither comes as a signal, and these do nothing.
namespace tarvik {

// A write into a pipe whose reader has gone fails with an error instead of ending the process.
// For the whole run (the setting is the process's, whichever thread makes it).
void IgnoreBrokenPipes();

// While one is held, a hang-up does not end the process: held around the firmware write, which
// must not stop half-way. The earlier handling returns when the last one goes. Main thread.
class HangUpHold {
  public:
    HangUpHold();
    ~HangUpHold();
    HangUpHold(const HangUpHold&) = delete;
    HangUpHold& operator=(const HangUpHold&) = delete;
};

}  // namespace tarvik
