#pragma once

namespace tarvik {
namespace kit {
class LayoutWindow;
}

// Holds off the end of the session (shutdown, restart, log-off) for as long as it lives, on the
// window that shows the firmware write. On Windows the window refuses the system's end-of-session
// query and the shutdown screen names the reason; on Linux the logind inhibitor the upgrade job
// takes holds shutdown off already, and this does nothing. Main thread.
class SessionEndBlock {
public:
    explicit SessionEndBlock(const kit::LayoutWindow& window);
    ~SessionEndBlock();
    SessionEndBlock(const SessionEndBlock&) = delete;
    SessionEndBlock& operator=(const SessionEndBlock&) = delete;

private:
    // Only the Windows form uses it.
    [[maybe_unused]] const kit::LayoutWindow& window_;
};

}  // namespace tarvik
