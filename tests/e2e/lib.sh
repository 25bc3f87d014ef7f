# Shared helpers for the end-to-end tests: they start the real programs on an X display (CTest
# runs each script on an X server of its own through with-xvfb.sh) and drive them with xdotool
# like a person would. What does not depend on the window system (fail, waits for programs,
# scenario files) is in lib-core.sh, which the Wine scripts share.

# shellcheck source=lib-core.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib-core.sh"

# Usage of every test script: <script> <folder of the programs> <folder for screenshots>
E2E_BIN=${1:?the folder of the programs}
E2E_ARTIFACTS=${2:?a folder for screenshots}
mkdir -p "$E2E_ARTIFACTS"

# Runs in a fresh temporary directory with a private runtime directory (the single-instance lock
# lives there), removed on exit along with any program still running.
E2E_TMP=$(mktemp -d)
export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Qt's own settings (the file dialog's last folder) stay in the test's folder too.
export XDG_CONFIG_HOME="$E2E_TMP/config"
cleanup() {
    for pid in "${E2E_PIDS[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
    rm -rf "$E2E_TMP"
}
trap cleanup EXIT

# start_program VAR PROGRAM [ARGS...]: starts the program in the background, its output in
# $E2E_TMP/<name>.log, and stores its pid in VAR and the log's path in VAR_log.
start_program() {
    local var=$1
    shift
    local log
    log="$E2E_TMP/$(basename "$1")-$RANDOM.log"
    "$@" >"$log" 2>&1 &
    e2e_program_started "$var" "$!" "$log" "$*"
}

# wait_window TITLE [SECONDS]: prints the id of the visible window whose title is exactly TITLE.
wait_window() {
    local title=$1 limit=${2:-20} id
    local deadline=$((SECONDS + limit))
    while ((SECONDS < deadline)); do
        id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    fail "no window titled '$title' within ${limit}s"
}

# wait_next_window TITLE OLD [SECONDS]: the id of a visible window titled TITLE other than OLD
# (the box that follows another box of the same title).
wait_next_window() {
    local title=$1 old=$2 limit=${3:-20} id
    local deadline=$((SECONDS + limit))
    while ((SECONDS < deadline)); do
        for id in $(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null || true); do
            if [ "$id" != "$old" ]; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.1
    done
    fail "no further window titled '$title' within ${limit}s"
}

# window_count TITLE: how many visible windows have exactly that title.
window_count() {
    xdotool search --onlyvisible --name "^${1}\$" 2>/dev/null | wc -l
}

# key WINDOW KEYS...: focuses the window and types the keys (xdotool key names).
key() {
    local id=$1
    shift
    xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
    xdotool key --clearmodifiers "$@"
}

# accept_save_dialog DIALOG: presses Return in the save dialog, and once more when the dialog is
# still shown 10 s later: on a loaded machine (under ASan) the dialog once kept the typed name
# and did not close on the Return.
accept_save_dialog() {
    key "$1" Return
    local deadline=$((SECONDS + 10))
    while ((SECONDS < deadline)); do
        [ "$(window_count "Save To")" -eq 0 ] && return 0
        sleep 0.1
    done
    echo "the save dialog is still open 10 s after the Return: Return again" >&2
    key "$1" Return
}

# What a failing test shows besides the programs' logs: the windows on the screen and a picture
# of it.
e2e_failure_details() {
    echo "--- the windows on the screen:" >&2
    xwininfo -root -tree >&2 2>/dev/null || true
    if import -window root "$E2E_ARTIFACTS/failure.png" 2>/dev/null; then
        echo "--- the screen at the failure: $E2E_ARTIFACTS/failure.png" >&2
    fi
}

# type_text WINDOW TEXT: focuses the window and types the text.
type_text() {
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    xdotool type --delay 20 "$2"
}

# click WINDOW X Y: a left click at window coordinates.
click() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
}

# screenshot WINDOW FILE: keeps a picture of the window for review.
screenshot() {
    import -window "$1" "$2"
}
