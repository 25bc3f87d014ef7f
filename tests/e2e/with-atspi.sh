#!/usr/bin/env bash
# with-atspi.sh COMMAND [ARGS...]: runs the command with an accessibility bus of its own on the
# current X display and its private session bus (with-xvfb.sh gives both): the AT-SPI bus
# launcher on the session bus (it starts the accessibility bus and its registry), and Qt's AT-SPI
# bridge switched on for the programs the command starts. The launcher is stopped afterwards, by
# its process id.
set -euo pipefail

: "${DISPLAY:?with-atspi needs an X display}"
: "${DBUS_SESSION_BUS_ADDRESS:?with-atspi needs the session bus of its X server}"
dir=$(mktemp -d)
launcher=
cleanup() {
    [ -n "$launcher" ] && kill "$launcher" 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT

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
