# shellcheck shell=bash
# Shared helpers for end-to-end tests of Windows programs under Wine, in the manner of
# tests/e2e/lib.sh: the real program runs in a Wine desktop on an X server of the script's own,
# and the script drives it with xdotool like a person would.
#
# A script sources this file and calls
#   wine_e2e_setup <wine prefix> <wine-windows.exe> <folder for screenshots>
# then start_program and the rest. The prefix is one that tests/windows/wine-prefix made.
#
# How Wine is driven here (measured with Wine 8.0 on Xvfb):
# - Only inside one of Wine's virtual desktops do windows get title bars and keyboard input; the
#   desktop is a single X window ("NAME - Wine desktop"), the program's windows are not X windows.
#   wine-windows.exe (tests/windows/tools) lists them, with their rectangles in desktop
#   coordinates, which are the desktop X window's own.
# - `wine explorer /desktop=NAME,WxH program` exits with 0 whatever the program's exit code, so
#   the program is started by `wine-windows.exe --desktop NAME run`, which starts it on the
#   desktop and exits with its code.
# - Wine closes a desktop a second after the last program on it has gone; a keeper
#   (`wine-windows.exe hold`) stays on it while the script runs, so that programs started one
#   after the other find the same desktop.
# - Keyboard input goes to the active Windows window when the desktop X window has the X focus:
#   key and type_text give the desktop the focus and have wine-windows.exe activate the window
#   first, which returns once the window's program has taken the activation. A dialog activated
#   anew gives the focus back to its control, and an edit control then selects its whole text:
#   a second type_text into the same field replaces the first. Typed keys arrive some time after
#   xdotool has sent them, and those still on their way when the desktop takes the activation for
#   a moment (as every activation begins) can be lost: type_text returns once the control holds
#   the text.
#   Characters outside ASCII typed with xdotool did not arrive (xdotool types them through a key
#   code it maps to them for the moment), so type_text refuses them.
# - The desktop's explorer is started through `run` too: the runner lives as long as the desktop,
#   and killing it ends the explorer (Wine keeps it in a job), where `wine explorer` from a shell
#   leaves a start.exe to wait for and nothing that ends the explorer.
#
# What does not depend on the window system (fail, waits for programs, scenario files) is shared
# with the Linux scripts: tests/e2e/lib-core.sh. Every wait has an upper bound and fails the test
# with a message and the programs' logs.

# shellcheck source=../e2e/lib-core.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib-core.sh"

# A failure also lists the desktop's windows and keeps a picture of it.
e2e_failure_details() {
    if [ -n "${E2E_DESKTOP_X:-}" ]; then
        echo "--- windows on the desktop:" >&2
        "${E2E_WINE[@]}" list >&2 2>/dev/null || true
        if import -window "$E2E_DESKTOP_X" "$E2E_ARTIFACTS/failure.png" 2>/dev/null; then
            echo "--- the desktop at the failure: $E2E_ARTIFACTS/failure.png" >&2
        fi
    fi
}

E2E_X_SERVER=
E2E_DESKTOP=
E2E_DESKTOP_X=
E2E_DESKTOP_PID=
E2E_KEEPER_PID=

# wine_e2e_setup PREFIX TOOL ARTIFACTS: a temporary folder, an X server and a Wine desktop of
# this script's own; all of them go when the script ends.
wine_e2e_setup() {
    export WINEPREFIX=$1
    E2E_TOOL=$2
    E2E_ARTIFACTS=$3
    export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
    # Window titles and file names in UTF-8 reach Wine as such only in a UTF-8 locale.
    export LC_ALL=C.UTF-8
    unset WAYLAND_DISPLAY
    mkdir -p "$E2E_ARTIFACTS"
    E2E_TMP=$(mktemp -d)
    trap wine_e2e_cleanup EXIT
    start_x_server
    start_desktop "tarvik-e2e-$$"
}

# The programs first (their `run` processes: ending one ends its program, which Wine keeps in a
# job), then the keeper, after which Wine closes the desktop and its explorer ends by itself,
# then the X server.
wine_e2e_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]}" $E2E_KEEPER_PID; do
        { kill -9 "$pid" && wait "$pid"; } 2>/dev/null || true
    done
    if [ -n "$E2E_DESKTOP_PID" ]; then
        local deadline=$((SECONDS + 10))
        while kill -0 "$E2E_DESKTOP_PID" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
        if kill -0 "$E2E_DESKTOP_PID" 2>/dev/null; then
            echo "the Wine desktop $E2E_DESKTOP did not close; ending it" >&2
            { kill -9 "$E2E_DESKTOP_PID" && wait "$E2E_DESKTOP_PID"; } 2>/dev/null || true
        fi
    fi
    if [ -n "$E2E_X_SERVER" ]; then
        kill "$E2E_X_SERVER" 2>/dev/null || true
        wait "$E2E_X_SERVER" 2>/dev/null || true
    fi
    rm -rf "$E2E_TMP"
}

# start_x_server: an X server on a display number it picks itself (-displayfd, as
# tests/e2e/with-xvfb.sh does), which does not reset when its last client leaves.
start_x_server() {
    local display="$E2E_TMP/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -auth /dev/null \
        3>"$display" 2>"$E2E_TMP/xvfb.log" &
    E2E_X_SERVER=$!
    local deadline=$((SECONDS + 10))
    while [ ! -s "$display" ]; do
        kill -0 "$E2E_X_SERVER" 2>/dev/null || fail "the X server did not start"
        ((SECONDS < deadline)) || fail "the X server gave no display within 10 s"
        sleep 0.05
    done
    DISPLAY=":$(head -n 1 "$display")"
    export DISPLAY
}

# start_desktop NAME: Wine's virtual desktop NAME, 1280 x 1024, and its keeper.
start_desktop() {
    E2E_DESKTOP=$1
    E2E_WINE=(wine "$E2E_TOOL" --desktop "$E2E_DESKTOP")
    "${E2E_WINE[@]}" run explorer.exe "/desktop=$E2E_DESKTOP,1280x1024" \
        >"$E2E_TMP/desktop.log" 2>&1 </dev/null &
    E2E_DESKTOP_PID=$!
    local deadline=$((SECONDS + 30))
    while ((SECONDS < deadline)); do
        E2E_DESKTOP_X=$(xdotool search --name "^$E2E_DESKTOP - Wine desktop\$" 2>/dev/null | head -n 1 || true)
        [ -n "$E2E_DESKTOP_X" ] && break
        kill -0 "$E2E_DESKTOP_PID" 2>/dev/null || fail "Wine's desktop $E2E_DESKTOP ended at its start"
        sleep 0.1
    done
    [ -n "$E2E_DESKTOP_X" ] || fail "no X window of Wine's desktop $E2E_DESKTOP within 30 s"
    # Bounded too: a keeper left behind by a killed script goes after an hour.
    "${E2E_WINE[@]}" hold 3600 >"$E2E_TMP/keeper.log" 2>&1 </dev/null &
    E2E_KEEPER_PID=$!
}

# windows_path FILE: the path a Windows program sees for a file of this machine (Wine's drive Z:
# is the root folder; the same as `winepath -w` without starting a Wine process).
windows_path() {
    local path
    path=$(realpath -m "$1")
    printf 'Z:%s\n' "${path//\//\\}"
}

# start_program VAR PROGRAM [ARGS...]: starts the Windows program (a file of this machine, or a
# name Windows finds such as notepad.exe) on the desktop in the background, its output in
# $E2E_TMP/<name>.log, and stores the pid of its runner in VAR (for wait_exit) and the log's path
# in VAR_log.
start_program() {
    local var=$1 program=$2
    shift 2
    [ -e "$program" ] && program=$(windows_path "$program")
    local log
    log="$E2E_TMP/$(basename "${program//\\//}" .exe)-$RANDOM.log"
    "${E2E_WINE[@]}" run "$program" "$@" >"$log" 2>&1 </dev/null &
    e2e_program_started "$var" "$!" "$log" "$program $*"
}

# wait_window TITLE [SECONDS] [HANDLE...]: prints the handle of a visible top-level window titled
# exactly TITLE, other than the HANDLEs given.
wait_window() {
    local title=$1 limit=${2:-20}
    shift $(($# < 2 ? $# : 2))
    local line
    line=$("${E2E_WINE[@]}" wait "$title" "$limit" "$@") ||
        fail "no window titled '$title' within ${limit}s"
    echo "${line%%$'\t'*}"
}

# wait_next_window TITLE OLD [SECONDS]: the handle of a visible window titled TITLE other than OLD
# (the box that follows another box of the same title).
wait_next_window() {
    local line
    line=$("${E2E_WINE[@]}" wait "$1" "${3:-20}" "$2") ||
        fail "no further window titled '$1' within ${3:-20}s"
    echo "${line%%$'\t'*}"
}

# window_line WINDOW: the tool's line for the window, given by its handle or by its exact title.
window_line() {
    local line
    if [[ $1 =~ ^0x[0-9a-f]+$ ]]; then
        line=$("${E2E_WINE[@]}" list | awk -F'\t' -v handle="$1" '$1 == handle')
    else
        line=$("${E2E_WINE[@]}" wait "$1" 0 || true)
    fi
    [ -n "$line" ] || fail "no visible window $1"
    echo "$line"
}

# window_count TITLE: how many visible windows have exactly that title.
window_count() {
    "${E2E_WINE[@]}" list | awk -F'\t' -v title="$1" '$9 == title' | wc -l
}

# click WINDOW X Y: a left click at a point of the window's client area (WINDOW: a handle or an
# exact title).
click() {
    local handle pid left top right bottom cx cy title
    IFS=$'\t' read -r handle pid left top right bottom cx cy title <<<"$(window_line "$1")"
    xdotool mousemove --window "$E2E_DESKTOP_X" $((cx + $2)) $((cy + $3)) click 1
}

# focus WINDOW: the desktop gets the X focus and the window (a handle or an exact title) comes to
# the front, so that keys reach it.
focus() {
    local handle=$1
    [[ $handle =~ ^0x[0-9a-f]+$ ]] || handle=$(window_line "$1" | cut -f 1)
    xdotool windowfocus --sync "$E2E_DESKTOP_X" 2>/dev/null || xdotool windowfocus "$E2E_DESKTOP_X"
    "${E2E_WINE[@]}" activate "$handle" || fail "window $1 did not come to the front"
}

# key WINDOW KEYS...: types the keys (xdotool key names) into the window.
key() {
    local window=$1
    shift
    focus "$window"
    xdotool key --clearmodifiers "$@"
}

# type_text WINDOW TEXT: types the text, ASCII only, into the window's focused control, and
# returns once the control holds it: keys still on their way when the next key or type_text moves
# the activation would reach another window.
type_text() {
    if printf '%s' "$2" | LC_ALL=C grep -q '[^ -~]'; then
        fail "type_text: '$2' has characters that do not reach Wine"
    fi
    local handle=$1
    [[ $handle =~ ^0x[0-9a-f]+$ ]] || handle=$(window_line "$1" | cut -f 1)
    focus "$handle"
    xdotool type --delay 20 "$2"
    "${E2E_WINE[@]}" wait-text "$handle" 20 "$2" || fail "the text typed into $1 did not arrive"
}

# screenshot WINDOW FILE: a picture of the whole window (frame included) for review, cut out of
# the desktop's; its size (WIDTHxHEIGHT, the window's) in E2E_SHOT_SIZE.
E2E_SHOT_SIZE=
screenshot() {
    local handle pid left top right bottom cx cy title
    IFS=$'\t' read -r handle pid left top right bottom cx cy title <<<"$(window_line "$1")"
    E2E_SHOT_SIZE="$((right - left))x$((bottom - top))"
    import -window "$E2E_DESKTOP_X" -crop "$E2E_SHOT_SIZE+$left+$top" +repage "$2"
}
