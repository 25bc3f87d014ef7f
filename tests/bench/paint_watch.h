#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <chrono>
#include <optional>
#include <string>

// Watches an X server for the first top-level window of one process to be painted all over.
//
// Every top-level window created after watch() gets a damage object (the X DAMAGE extension)
// before it can be mapped; the window counts as painted when the damage it has received covers
// it whole. Drawing is what the program's first flush of its backing store does, so this is the
// moment a user sees the window's content, measured from outside the program without changing it.
//
// One watcher, one thread; one process watched at a time.
class PaintWatch {
public:
    using Clock = std::chrono::steady_clock;

    struct Painted {
        Clock::time_point when;
        int width = 0;
        int height = 0;
    };

    // Connects to the display named by DISPLAY. Throws std::runtime_error when there is none or
    // it has no DAMAGE extension.
    PaintWatch();
    ~PaintWatch();
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

    // Forgets what an earlier watch saw; windows created from now on are watched.
    void watch();

    // Waits until a window of process `pid` is painted all over. Returns nothing when the process
    // ends first or `deadline` passes; `why` then says which.
    std::optional<Painted> waitPainted(pid_t pid, Clock::time_point deadline, std::string& why);

    // Windows whose damage object came only after they were mapped: their first drawing may have
    // been missed, so a run that saw one is not to be trusted.
    bool missedAMap() const { return missedMap_; }

private:
    void watchWindow(xcb_window_t window);
    bool belongsTo(xcb_window_t window, pid_t pid);

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    std::uint8_t damageEventBase_ = 0;
    xcb_atom_t pidAtom_ = 0;
    bool missedMap_ = false;
};
