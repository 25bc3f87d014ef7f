/*
 * Learns from outside when a process has painted a whole top-level window, using one X connection
 * for its entire life. The constructor subscribes to window creation under the root; watch() then
 * clears the flag and the old events before a run, and waitPainted() runs the event loop. There
 * each new top-level window gets a damage object, and the damage reports that come back are tested
 * for full cover and for the process's id. A window mapped too early only sets missedMap_, which
 * the caller has to check after the wait.
 */
#include "paint_watch.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <xcb/damage.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// XCB hands out replies allocated with malloc, so they go back through free. A null reply is fine
// to wrap: unique_ptr does not call its deleter on null.
template <typename T>
Reply<T> own(T* reply) {
    return Reply<T>(reply, &std::free);
}

}  // namespace

// Each throw disconnects first, because the destructor does not run for an object whose
// constructor threw.
PaintWatch::PaintWatch() {
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection_) != 0) {
        xcb_disconnect(connection_);
        throw std::runtime_error("cannot connect to the X display (is DISPLAY set?)");
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    root_ = screens.data->root;

    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
    if (damage == nullptr || damage->present == 0) {
        xcb_disconnect(connection_);
        throw std::runtime_error("the X server has no DAMAGE extension");
    }
    // Extension event numbers are assigned by the server, so waitPainted() adds this base to
    // recognise damage events.
    damageEventBase_ = damage->first_event;
    // A client must state its version before it may use the extension.
    own(xcb_damage_query_version_reply(
        connection_, xcb_damage_query_version(connection_, XCB_DAMAGE_MAJOR_VERSION,
                                              XCB_DAMAGE_MINOR_VERSION),
        nullptr));

    // The length passed is sizeof name - 1, 11 bytes, since the protocol takes the name without
    // its terminating zero.
    const char name[] = "_NET_WM_PID";
    auto atom = own(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr));
    if (atom) pidAtom_ = atom->atom;

    // Creation of top-level windows is reported as the root window's structure changing.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
}

PaintWatch::~PaintWatch() { xcb_disconnect(connection_); }

// Call before starting the process: a later call would throw away its creation events.
void PaintWatch::watch() {
    missedMap_ = false;
    // What is still queued belongs to windows of earlier runs.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
}

// Runs for every new child of the root, whichever process owns it; ownership is tested only once a
// window is covered.
void PaintWatch::watchWindow(xcb_window_t window) {
    const xcb_damage_damage_t damage = xcb_generate_id(connection_);
    // Bounding-box reports: an event each time the damaged area grows, with that area.
    xcb_damage_create(connection_, damage, window, XCB_DAMAGE_REPORT_LEVEL_BOUNDING_BOX);
    // The server handles requests in order: a window still unmapped now had nothing drawn yet.
    auto attributes = own(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr));
    if (attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED) missedMap_ = true;
}

// Without the atom every window is accepted. Otherwise one 32-bit unit is requested, so a missing
// property gives length 0 and is refused.
bool PaintWatch::belongsTo(xcb_window_t window, pid_t pid) {
    if (pidAtom_ == 0) return true;
    auto property = own(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!property || xcb_get_property_value_length(property.get()) != 4) return false;
    std::uint32_t value = 0;
    std::memcpy(&value, xcb_get_property_value(property.get()), sizeof value);
    return static_cast<pid_t>(value) == pid;
}

std::optional<PaintWatch::Painted> PaintWatch::waitPainted(pid_t pid, Clock::time_point deadline,
                                                           std::string& why) {
    const int fd = xcb_get_file_descriptor(connection_);
    for (;;) {
        while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
            // Taken before belongsTo(), whose round trip to the server would otherwise count as
            // painting time.
            const auto now = Clock::now();
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(raw, &std::free);
            // The top bit only marks events sent by another client.
            const std::uint8_t type = raw->response_type & 0x7F;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* created = reinterpret_cast<const xcb_create_notify_event_t*>(raw);
                if (created->parent == root_) watchWindow(created->window);
            } else if (type == damageEventBase_ + XCB_DAMAGE_NOTIFY) {
                const auto* damaged = reinterpret_cast<const xcb_damage_notify_event_t*>(raw);
                const xcb_rectangle_t& area = damaged->area;
                const xcb_rectangle_t& whole = damaged->geometry;
                // The damage is never subtracted, so the area keeps growing over several paints.
                // In a 1000 x 750 window, painting the top 400 rows gives 400 >= 750, false;
                // painting the rest completes it.
                const bool covered = area.x <= 0 && area.y <= 0 &&
                                     area.x + area.width >= whole.width &&
                                     area.y + area.height >= whole.height;
                if (covered && belongsTo(damaged->drawable, pid)) {
                    return Painted{now, whole.width, whole.height};
                }
            }
        }
        if (xcb_connection_has_error(connection_) != 0) {
            why = "lost the connection to the X server";
            return std::nullopt;
        }
        // Looks without reaping: the caller collects the process and its figures.
        siginfo_t ended{};
        // With WNOHANG the call also returns 0 when nothing has ended; si_pid then stays 0 and
        // differs from pid.
        if (::waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            ended.si_pid == pid) {
            why = ended.si_code == CLD_EXITED ? "ended with exit code " + std::to_string(ended.si_status)
                                              : "ended by signal " + std::to_string(ended.si_status);
            return std::nullopt;
        }
        // Rounded down to whole milliseconds, so less than 1 ms left counts as expired. With 7 ms
        // left the poll below waits 7, with 500 it waits 20.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            why = "painted no window in time";
            return std::nullopt;
        }
        // Wakes for X events, and every 20 ms to see whether the process is still there.
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 20)));
    }
}
