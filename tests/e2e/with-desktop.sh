#!/usr/bin/env bash
# with-desktop.sh KIND COMMAND [ARGS...]: runs the command on a desktop of its own and stops it
# afterwards. KIND is
#   bare     an X server without a window manager (Xvfb);
#   openbox  the same X server with the openbox window manager;
#   sway     the sway Wayland compositor with its headless back end (Qt's "wayland" platform).
# The command learns the kind from E2E_DESKTOP. Under sway it also gets WL_POINTER, a pipe to a
# virtual pointer (wl_pointer.py), since a headless compositor has no input device of its own.
set -euo pipefail

kind=${1:?bare, openbox or sway}
shift
here=$(cd "$(dirname "$0")" && pwd)
export E2E_DESKTOP=$kind

case "$kind" in
bare)
    exec bash "$here/with-xvfb.sh" "$@"
    ;;
openbox)
    # The window manager starts inside the X server's wrapper, and the command once it manages
    # the screen (it then names itself on the root window).
    exec bash "$here/with-xvfb.sh" bash -c '
        openbox --sm-disable >"${TMPDIR:-/tmp}/openbox-$$.log" 2>&1 &
        wm=$!
        trap "kill $wm 2>/dev/null || true; wait $wm 2>/dev/null || true" EXIT
        for _ in $(seq 200); do
            if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then break; fi
            kill -0 "$wm" 2>/dev/null || { echo "with-desktop: openbox did not start" >&2; exit 1; }
            sleep 0.05
        done
        xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" ||
            { echo "with-desktop: openbox did not take the screen within 10 s" >&2; exit 1; }
        status=0
        "${@:1}" || status=$?
        exit "$status"' "$here" "$@"
    ;;
sway)
    # sway refuses to run as root: the compositor runs as nobody in a folder of its own; the
    # programs under test (root) reach it by the socket's full path.
    dir=$(mktemp -d)
    chmod 755 "$dir"
    mkdir -m 700 "$dir/runtime"
    chown nobody: "$dir/runtime"
    printf '%s\n' 'output HEADLESS-1 resolution 1280x1024 position 0 0' 'default_border none' \
        'default_floating_border none' 'xwayland disable' >"$dir/config"
    pointer=
    keyboard=
    cleanup() {
        [ -n "$keyboard" ] && kill "$keyboard" 2>/dev/null || true
        [ -n "$pointer" ] && kill "$pointer" 2>/dev/null || true
        kill "$compositor" 2>/dev/null || true
        wait "$compositor" 2>/dev/null || true
        rm -rf "$dir"
    }
    XDG_RUNTIME_DIR="$dir/runtime" HOME="$dir" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
        WLR_RENDERER=pixman setpriv --reuid=nobody --regid=nogroup --clear-groups \
        sway -c "$dir/config" >"$dir/sway.log" 2>&1 &
    compositor=$!
    trap cleanup EXIT
    for _ in $(seq 200); do
        socket=$(find "$dir/runtime" -maxdepth 1 -name 'sway-ipc.*.sock' 2>/dev/null | head -n 1)
        if [ -n "$socket" ] && [ -S "$dir/runtime/wayland-1" ]; then break; fi
        kill -0 "$compositor" 2>/dev/null || { cat "$dir/sway.log" >&2; echo "with-desktop: sway did not start" >&2; exit 1; }
        sleep 0.05
    done
    [ -S "$dir/runtime/wayland-1" ] || { echo "with-desktop: sway gave no socket within 10 s" >&2; exit 1; }
    unset DISPLAY
    export WAYLAND_DISPLAY="$dir/runtime/wayland-1" SWAYSOCK=$socket QT_QPA_PLATFORM=wayland
    # The virtual pointer joins the seat with its first event; programs started afterwards find
    # a seat with a pointer.
    mkfifo "$dir/pointer"
    python3 "$here/wl_pointer.py" <"$dir/pointer" >"$dir/pointer.out" 2>&1 &
    pointer=$!
    exec {feed}>"$dir/pointer"
    echo "move 0 0" >&"$feed"
    for _ in $(seq 200); do
        if swaymsg -t get_seats 2>/dev/null | grep -q '"type": "pointer"'; then break; fi
        sleep 0.05
    done
    # A keyboard stays on the seat too, so that the programs bind theirs at start and wtype's
    # short-lived keyboards only type into it.
    wtype -s 86400000 &
    keyboard=$!
    export WL_POINTER="$dir/pointer" WL_POINTER_OUT="$dir/pointer.out"
    status=0
    "$@" || status=$?
    exit "$status"
    ;;
*)
    echo "with-desktop: unknown kind $kind" >&2
    exit 2
    ;;
esac
