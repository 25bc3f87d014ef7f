#!/usr/bin/env bash
# with-xvfb.sh COMMAND [ARGS...]: runs the command on an X server of its own and stops the server
# afterwards. The server picks a free display number itself (-displayfd), so several of these can
# start at the same moment without taking the same display, which "xvfb-run -a" cannot promise.
# The screen is 1280 x 1024 unless TARVIK_XVFB_SCREEN gives another (WIDTHxHEIGHTxDEPTH). The
# keys do not repeat (-r): a typing tool held up on a loaded machine between a key's press and its
# release would otherwise type the key again and again.
# The command gets a session bus of its own as well, as on a desktop: without one, every Qt
# program that asks for it (the accessibility bridge does) has libdbus start a bus through the X
# server (dbus-launch --autolaunch), and two programs that do so at once can hold each other up
# (seen: a second program's window more than 20 s late).
set -euo pipefail

dir=$(mktemp -d)
Xvfb -displayfd 3 -r -screen 0 "${TARVIK_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset -auth /dev/null 3>"$dir/display" 2>"$dir/xvfb.log" &
server=$!
bus=
cleanup() {
    [ -n "$bus" ] && kill "$bus" 2>/dev/null || true
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT

# The server writes its display number once it accepts connections.
for _ in $(seq 200); do
    if [ -s "$dir/display" ]; then break; fi
    if ! kill -0 "$server" 2>/dev/null; then
        cat "$dir/xvfb.log" >&2
        echo "with-xvfb: the X server did not start" >&2
        exit 1
    fi
    sleep 0.05
done
[ -s "$dir/display" ] || { echo "with-xvfb: the X server gave no display within 10 s" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$dir/display")"

if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-daemon >/dev/null; then
    # Its complaints (as root it cannot raise its file limit here) stay in its log.
    dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$dir/bus" 2>"$dir/bus.log" &
    bus=$!
    for _ in $(seq 200); do
        if [ -s "$dir/bus" ] || ! kill -0 "$bus" 2>/dev/null; then break; fi
        sleep 0.05
    done
    [ -s "$dir/bus" ] || { cat "$dir/bus.log" >&2; echo "with-xvfb: the session bus did not start" >&2; exit 1; }
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$dir/bus")
    export DBUS_SESSION_BUS_ADDRESS
fi

status=0
"$@" || status=$?
exit "$status"
