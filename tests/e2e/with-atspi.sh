#!/usr/bin/env bash
# with-atspi.sh COMMAND [ARGS...]: runs the command with an accessibility bus of its own on the
# current X display: a private session bus, the AT-SPI bus launcher on it (which starts the
# accessibility bus and its registry), and Qt's AT-SPI bridge switched on for the programs the
# command starts. Everything started here is stopped afterwards, by its process id.
set -euo pipefail

: "${DISPLAY:?with-atspi needs an X display}"
dir=$(mktemp -d)
launcher=
bus=
cleanup() {
    [ -n "$launcher" ] && kill "$launcher" 2>/dev/null || true
    [ -n "$bus" ] && kill "$bus" 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT

dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 3>"$dir/address" 4>"$dir/pid"
for _ in $(seq 200); do
    if [ -s "$dir/address" ] && [ -s "$dir/pid" ]; then break; fi
    sleep 0.05
done
[ -s "$dir/address" ] || { echo "with-atspi: the session bus did not start" >&2; exit 1; }
bus=$(head -n 1 "$dir/pid")
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$dir/address")
export DBUS_SESSION_BUS_ADDRESS

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$dir/launcher.log" 2>&1 &
launcher=$!
# The registry answers once the accessibility bus is up.
ready=
for _ in $(seq 100); do
    if /usr/bin/python3 -c 'import pyatspi; pyatspi.Registry.getDesktop(0).childCount' 2>/dev/null; then
        ready=1
        break
    fi
    kill -0 "$launcher" 2>/dev/null || break
    sleep 0.1
done
[ -n "$ready" ] || { cat "$dir/launcher.log" >&2; echo "with-atspi: no accessibility registry" >&2; exit 1; }

# Qt switches its bridge on only when it sees a screen reader; these switch it on always.
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
status=0
"$@" || status=$?
exit "$status"
